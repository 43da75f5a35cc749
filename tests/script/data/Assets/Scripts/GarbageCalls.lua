-- callWithGarbage(moduleName, names, argumentSets): calls each listed
-- function of the module with each argument set ({ n = count, ... }) in
-- protected mode, prints every error, every listed name the module lacks and
-- every name it has that is not listed, then the summary line
-- "<module> garbage: <names> names, <errors> errors, <missing> missing, <extra> extra".
function callWithGarbage(moduleName, names, argumentSets)
  local module = _G[moduleName]
  local errors, missing = 0, 0
  local known = {}
  for _, name in ipairs(names) do
    known[name] = true
    local fn = module[name]
    if type(fn) ~= "function" then
      missing = missing + 1
      QorDebug.print("missing " .. name)
    else
      for _, args in ipairs(argumentSets) do
        local ok, message = pcall(fn, unpack(args, 1, args.n))
        if not ok then
          errors = errors + 1
          QorDebug.print(name .. ": " .. tostring(message))
        end
      end
    end
  end

  local extra = 0
  for name in pairs(module) do
    if not known[name] then
      extra = extra + 1
      QorDebug.print("extra " .. tostring(name))
    end
  end

  QorDebug.print(moduleName .. " garbage: " .. #names .. " names, " .. errors .. " errors, " .. missing ..
                 " missing, " .. extra .. " extra")
end
