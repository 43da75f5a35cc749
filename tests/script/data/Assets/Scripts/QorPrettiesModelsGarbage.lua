-- Calls every QorPretties model and decoration function with no arguments
-- and with arguments of every wrong kind, huge values and destroyed
-- objects. No call may raise a Lua error (or crash the engine).
dofile("Assets/Scripts/GarbageCalls.o")
local names = {
  "createTree", "growTree", "getTreeState", "destroyTree", "cloneTree",
  "createFlower", "resetFlower", "growFlower", "getFlowerState", "destroyFlower", "cloneFlower", "flashFlower",
  "makeFountain", "destroyFountain", "loadModel", "destroyModel",
  "setModelPos", "setModelScale", "setGraphicsScale", "setModelRotation", "setModelYPR", "setModelAlpha",
}

-- One live object of each kind, and one of each destroyed.
local tree = QorPretties.createTree()
QorPretties.growTree(tree, 1)
local treeName = QorPretties.cloneTree(0, 0, 0)
local flower = QorPretties.createFlower(2)
local flowerName = QorPretties.cloneFlower(0, 0, 0, 2)
local fountain = QorPretties.makeFountain(0, 0, 0)
local model = QorPretties.loadModel("cube", 0, 0, 0)

local deadTree = tree
QorPretties.destroyTree(deadTree)
local deadFlower = QorPretties.createFlower(3)
QorPretties.destroyFlower(deadFlower)
local deadFountain = QorPretties.makeFountain(1, 1, 1)
QorPretties.destroyFountain(deadFountain)
local deadModel = QorPretties.loadModel("cube", 1, 1, 1)
QorPretties.destroyModel(deadModel)

local huge, nan = 1e300, 0 / 0
local argumentSets = {
  { n = 0 },
  { n = 4 },  -- four nils
  { n = 4, "text", "text", "text", "text" },
  { n = 4, "-7", " 3 ", "9e99", "0x10" },
  { n = 4, {}, {}, {}, {} },
  { n = 4, true, false, true, false },
  { n = 4, print, print, print, print },
  { n = 4, coroutine.create(function() end), 1, 1, 1 },
  { n = 4, -1, -1, -1, -1 },
  { n = 4, 1e9, 1e9, 1e9, 1e9 },
  { n = 4, huge, -huge, nan, 1 / 0 },
  { n = 4, -huge, nan, huge, -1 / 0 },
  { n = 4, tree, huge, huge, huge },
  { n = 4, flower, nan, nan, nan },
  { n = 4, treeName, flower, huge, -huge },
  { n = 4, flowerName, deadFlower, deadFlower, 1e9 },
  { n = 4, fountain, huge, nan, -huge },
  { n = 4, model, huge, nan, -huge },
  { n = 4, deadTree, 1, 1, 1 },
  { n = 4, deadFlower, 1, 1, 1 },
  { n = 4, deadFountain, 2, 2, 2 },
  { n = 4, deadModel, 3, 3, 3 },
  { n = 4, model, fountain, flower, tree },
  { n = 5, flowerName, flower, deadModel, deadFountain, 5 },
}

callWithGarbage("QorPretties", names, argumentSets, "models")
