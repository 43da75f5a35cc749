-- Fails with an error object that is no string.
error({})
