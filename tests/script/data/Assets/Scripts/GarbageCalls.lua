-- callWithGarbage(moduleName, names, argumentSets, part): calls each listed
-- function of the module with each argument set ({ n = count, ... }) in
-- protected mode, prints every error and every listed name the module
-- lacks, then the summary line
-- "<module> garbage: <names> names, <errors> errors, <missing> missing, <extra> extra",
-- where extra counts the module's names that are not listed. With a part
-- (a name for a part of the module's names) the summary is
-- "<module> <part> garbage: <names> names, <errors> errors, <missing> missing"
-- and names outside the list are not looked for.
function callWithGarbage(moduleName, names, argumentSets, part)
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

  local summary = " garbage: " .. #names .. " names, " .. errors .. " errors, " .. missing .. " missing"
  if part then
    QorDebug.print(moduleName .. " " .. part .. summary)
    return
  end
  local extra = 0
  for name in pairs(module) do
    if not known[name] then
      extra = extra + 1
      QorDebug.print("extra " .. tostring(name))
    end
  end

  QorDebug.print(moduleName .. summary .. ", " .. extra .. " extra")
end
