/*
 * Exercises ResourceManager, which owns objects under string handles, fills them through a loader
 * and can rebuild them. Items add their name to a list when destroyed, the loader logs its calls,
 * and Counted parameters count their frees, so a test can tell what was released, loaded or freed.
 * The main path is Load or RegisterObject, then Clear, which drops the objects, then ReloadAll,
 * which runs the loader again from the records a reloading registry keeps. The last test uses a
 * deleter that calls back into the registry.
 */
#include "core/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object that logs its release, and a registry of them whose loader
// makes one per call from the load parameter's int (or fails on "bad").
struct Item {
  Item(std::string n, int v, std::vector<std::string>* log) : name(std::move(n)), value(v), released(log) {}
  ~Item() {
    // A null list keeps an item silent, as for the stranger that lives on a test's stack.
    if (released) released->push_back(name);
  }
  std::string name;
  int value;
  std::vector<std::string>* released;
};

class RegistryTest : public ::testing::Test {
 protected:
  using Registry = ResourceManager<Item>;

  void Install(Registry& registry) {
    // The loader captures the fixture, which outlives the registries because they are locals of
    // the test bodies.
    registry.SetLoader([this](const std::string& file, const std::string& handle, const LoadParam& param) {
      loaderCalls.push_back(file + "->" + handle);
      // An empty Owned is how a loader reports failure without giving a reason.
      if (file == "bad") return Registry::Owned();
      const int* value = param.Get<int>();
      // The value tells where an item came from: the parameter's int, -1 if the loader got none,
      // or 0 if Make built it.
      return Registry::Owned(new Item(handle, value ? *value : -1, &released));
    });
  }
  Registry::Owned Make(const std::string& name) { return Registry::Owned(new Item(name, 0, &released)); }

  // A parameter block whose frees are counted.
  static LoadParam Counted(int value) {
    // Adopt hands the block to the parameter together with the function that frees it. That
    // function captures nothing, which is why the counter is static.
    return LoadParam::Adopt(new int(value), [](int* block) {
      ++freedBlocks;
      delete block;
    });
  }

  // The counter is static and would otherwise carry over from the test before.
  void SetUp() override { freedBlocks = 0; }

  std::vector<std::string> released;
  std::vector<std::string> loaderCalls;
  static int freedBlocks;
};
int RegistryTest::freedBlocks = 0;

TEST_F(RegistryTest, TakenHandleRefusesAndKeepsTheFirst) {
  Registry registry;
  Install(registry);
  auto first = Make("first");
  // Taken before the move, which leaves first empty.
  Item* firstRaw = first.get();
  EXPECT_EQ(registry.RegisterObject(std::move(first), "a"), 0);
  auto second = Make("second");
  EXPECT_EQ(registry.RegisterObject(std::move(second), "a"), -1);
  ASSERT_NE(second, nullptr);  // still the caller's, not released by the registry
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(registry.Get("a"), firstRaw);
  EXPECT_EQ(registry.Get("A"), nullptr);  // handles are case-sensitive

  EXPECT_EQ(registry.Load("file", "a", Counted(1)), -1);
  EXPECT_TRUE(loaderCalls.empty());  // the loader is not asked
  EXPECT_EQ(freedBlocks, 1);          // the refused parameter is freed
  // Neither the refused registration nor the refused load raises the count.
  EXPECT_EQ(registry.RegisteredCount(), 1u);
}

TEST_F(RegistryTest, UnknownHandlesAndPointersChangeNothing) {
  Registry registry;
  registry.RegisterObject(Make("x"), "x");
  Item stranger("stranger", 0, nullptr);
  EXPECT_FALSE(registry.Unregister("nope"));
  EXPECT_FALSE(registry.UnregisterObject(&stranger));
  EXPECT_EQ(registry.Size(), 1u);
  EXPECT_TRUE(released.empty());
  EXPECT_TRUE(registry.UnregisterObject(registry.Get("x")));
  EXPECT_EQ(released, std::vector<std::string>({"x"}));
  // The registry is empty by now, so this count is a tally of accepted registrations and not the
  // number of objects held.
  EXPECT_EQ(registry.RegisteredCount(), 1u);  // Unregister never lowers the count
}

TEST_F(RegistryTest, ClearThenReloadAllRestoresEveryHandleWithItsParameter) {
  // With true the registry records the file and parameter of each handle, and ReloadAll works from
  // those records.
  Registry registry(true);
  Install(registry);
  ASSERT_EQ(registry.Load("f1", "one", LoadParam::Make<int>(11)), 0);
  ASSERT_EQ(registry.Load("f2", "two", LoadParam::Make<int>(22)), 0);
  ASSERT_EQ(registry.RegisterObject(Make("direct"), "direct"), 0);
  EXPECT_EQ(registry.RegisteredCount(), 1u);  // Load does not count

  registry.Clear();
  EXPECT_EQ(registry.Get("one"), nullptr);
  EXPECT_EQ(registry.RegisteredCount(), 0u);
  EXPECT_EQ(released.size(), 3u);

  loaderCalls.clear();
  registry.ReloadAll();
  ASSERT_NE(registry.Get("one"), nullptr);
  EXPECT_EQ(registry.Get("one")->value, 11);
  EXPECT_EQ(registry.Get("two")->value, 22);
  // Registered directly: remembered with no file and no parameter.
  ASSERT_NE(registry.Get("direct"), nullptr);
  // The loader was asked with an empty file name and no value, so the item is a new one holding
  // -1, not the one from Make with 0.
  EXPECT_EQ(registry.Get("direct")->value, -1);
  EXPECT_EQ(loaderCalls, std::vector<std::string>({"f1->one", "f2->two", "->direct"}));

  loaderCalls.clear();
  registry.ReloadAll();  // without a Clear every handle is taken
  EXPECT_EQ(registry.Get("one")->value, 11);
  EXPECT_TRUE(loaderCalls.empty());
}

// An object registered directly under a handle that was loaded from a file
// before must not be replaced by that file's object on the next reset.
TEST_F(RegistryTest, RegisterObjectReplacesTheRecordOfAnEarlierLoad) {
  Registry registry(true);
  Install(registry);
  ASSERT_EQ(registry.Load("font.ttf", "h", Counted(16)), 0);
  registry.Clear();
  // Clear has emptied the handle, so the registration is accepted although the record of the
  // earlier load is still there.
  ASSERT_EQ(registry.RegisterObject(Make("direct"), "h"), 0);
  EXPECT_EQ(freedBlocks, 1);  // the old record's parameter went with it
  // An empty file name is a record of its own kind; a handle without any record gives null.
  ASSERT_NE(registry.RecordedFile("h"), nullptr);
  EXPECT_EQ(*registry.RecordedFile("h"), "");
  EXPECT_FALSE(registry.RecordedParam("h")->HasValue());

  registry.Clear();
  loaderCalls.clear();
  registry.ReloadAll();
  EXPECT_EQ(loaderCalls, std::vector<std::string>({"->h"}));  // never font.ttf again
  ASSERT_NE(registry.Get("h"), nullptr);
  EXPECT_EQ(registry.Get("h")->value, -1);

  // A refused registration leaves the record of what is there.
  ASSERT_EQ(registry.Load("f", "kept", Counted(2)), 0);
  EXPECT_EQ(registry.RegisterObject(Make("late"), "kept"), -1);
  EXPECT_EQ(*registry.RecordedFile("kept"), "f");
}

TEST_F(RegistryTest, LoadGivesTheReasonItStoredNothing) {
  Registry registry(true);
  std::string error;
  EXPECT_EQ(registry.Load("f", "a", {}, &error), -1);
  EXPECT_EQ(error, "no loader");
  registry.SetLoader([](const std::string&, const std::string&, const LoadParam&) {
    return Loaded<Item>::Failed("unreadable");
  });
  EXPECT_EQ(registry.Load("f", "a", {}, &error), -1);
  EXPECT_EQ(error, "unreadable");
  // A load that failed leaves no record, so a later ReloadAll will not try it again.
  EXPECT_EQ(registry.RecordedFile("a"), nullptr);
  Install(registry);
  ASSERT_EQ(registry.Load("f", "a", {}, &error), 0);
  EXPECT_EQ(registry.Load("g", "a", {}, &error), -1);
  EXPECT_EQ(error, "handle taken");
}

TEST_F(RegistryTest, AFailingReloadKeepsItsRecordForTheNextReset) {
  Registry registry(true);
  bool deviceUp = true;
  // deviceUp is captured by reference, so changing it below makes the same loader fail or succeed.
  registry.SetLoader([&](const std::string&, const std::string& handle, const LoadParam&) {
    return deviceUp ? Registry::Owned(new Item(handle, 0, &released)) : Registry::Owned();
  });
  registry.Load("font", "f", Counted(16));
  registry.Clear();
  deviceUp = false;
  registry.ReloadAll();
  EXPECT_EQ(registry.Get("f"), nullptr);
  deviceUp = true;
  registry.ReloadAll();
  EXPECT_NE(registry.Get("f"), nullptr);
  // The loader only borrows the recorded parameter. Neither the failed reload nor the good one may
  // free it, or the next reset would have nothing to pass on.
  EXPECT_EQ(freedBlocks, 0);
  ASSERT_NE(registry.RecordedParam("f"), nullptr);
  EXPECT_EQ(*registry.RecordedParam("f")->Get<int>(), 16);
}

TEST_F(RegistryTest, RegistryWithoutReloadFlagReloadsNothing) {
  Registry registry;
  Install(registry);
  registry.Load("f1", "one", {});
  registry.Clear();
  registry.ReloadAll();
  EXPECT_EQ(registry.Size(), 0u);
  EXPECT_EQ(registry.RecordedFile("one"), nullptr);
}

TEST_F(RegistryTest, OwnedParameterBlocksAreFreedExactlyOnce) {
  {
    Registry registry(true);
    Install(registry);
    registry.Load("bad", "failed", Counted(1));  // loader fails: freed at once
    EXPECT_EQ(freedBlocks, 1);
    registry.Load("f", "kept", Counted(2));
    registry.Load("f", "dropped", Counted(3));
    registry.Unregister("dropped");
    // Unregister drops the record along with the object, unlike Clear: block 3 joins block 1,
    // which makes two.
    EXPECT_EQ(freedBlocks, 2);
    registry.Clear();  // records survive a Clear
    registry.ReloadAll();
    EXPECT_EQ(freedBlocks, 2);
    int outside = 5;
    // The int belongs to the test, so the registry must not free it and the count must not rise
    // for it.
    registry.Load("f", "borrowed", LoadParam::Borrow(&outside));
  }
  // Block 2, held by the record of "kept", is the third and last.
  EXPECT_EQ(freedBlocks, 3);  // the destructor frees the last owned block
}

TEST_F(RegistryTest, CursorVisitsEachObjectOnceInRegistrationOrder) {
  Registry registry;
  EXPECT_EQ(registry.Next(), nullptr);  // never reset
  // The names are out of alphabetical order on purpose, so a cursor that followed sorted handles
  // would fail.
  for (const char* name : {"c", "a", "b"}) registry.RegisterObject(Make(name), name);
  // Objects alone do not start the cursor; Next gives null until ResetCursor has been called.
  EXPECT_EQ(registry.Next(), nullptr);
  registry.ResetCursor();
  std::vector<std::string> seen;
  while (Item* item = registry.Next()) seen.push_back(item->name);
  EXPECT_EQ(seen, std::vector<std::string>({"c", "a", "b"}));
  EXPECT_EQ(registry.Next(), nullptr);
}

TEST_F(RegistryTest, UnregisteringDuringACursorLoopIsSafe) {
  Registry registry;
  for (const char* name : {"a", "b", "c", "d"}) registry.RegisterObject(Make(name), name);
  registry.ResetCursor();
  std::vector<std::string> seen;
  while (Item* item = registry.Next()) {
    // Copied because unregistering "a" destroys the item, and the name is still needed for the
    // comparison after it.
    std::string name = item->name;
    seen.push_back(name);
    if (name == "a") registry.Unregister("a");  // the object just received
    // The cursor has already moved on to "c", so removing it has to push the cursor to "d";
    // otherwise the next step would reach a destroyed object.
    if (name == "b") registry.Unregister("c");  // the one the cursor rests on
  }
  EXPECT_EQ(seen, std::vector<std::string>({"a", "b", "d"}));
  EXPECT_EQ(released, std::vector<std::string>({"a", "c"}));
}

TEST_F(RegistryTest, HandleSteppingWrapsBothWays) {
  Registry registry;
  // In an empty registry each step gives an empty handle, even from a name it does not know.
  EXPECT_EQ(registry.FirstHandle(), "");
  EXPECT_EQ(registry.NextHandle("x"), "");
  EXPECT_EQ(registry.PrevHandle("x"), "");
  for (const char* name : {"A", "B", "C"}) registry.RegisterObject(Make(name), name);
  EXPECT_EQ(registry.NextHandle("A"), "B");
  // From the last handle the step goes to the first, and below, from the first to the last.
  EXPECT_EQ(registry.NextHandle("C"), "A");
  EXPECT_EQ(registry.PrevHandle("A"), "C");
  EXPECT_EQ(registry.PrevHandle("B"), "A");
}

// A release that calls back into its own registry (as a component does when
// its destruction unregisters it) finds its entry already gone.
struct SelfUnregistering;
// Only declared here, because the body uses the members of SelfUnregistering, which is not
// complete yet.
struct ReleaseSelfUnregistering {
  void operator()(SelfUnregistering* object) const;
};
struct SelfUnregistering {
  ResourceManager<SelfUnregistering, ReleaseSelfUnregistering>* registry;
  std::string handle;
  int* releases;
};
void ReleaseSelfUnregistering::operator()(SelfUnregistering* object) const {
  ++*object->releases;
  // Has to come before the delete, since it reads the object's own handle. If the registry still
  // held the entry at this point, it would release the same object a second time.
  object->registry->Unregister(object->handle);
  delete object;
}

TEST(RegistryReentry, ReleasesThatUnregisterThemselvesRunOnce) {
  // Declared outside the block, because the registry's destructor still adds to it.
  int releases = 0;
  {
    ResourceManager<SelfUnregistering, ReleaseSelfUnregistering> registry;
    using Owned = decltype(registry)::Owned;
    for (const char* name : {"a", "b", "c"}) registry.RegisterObject(Owned(new SelfUnregistering{&registry, name, &releases}), name);
    registry.Unregister("a");
    EXPECT_EQ(releases, 1);
    registry.Clear();
    EXPECT_EQ(releases, 3);
    registry.RegisterObject(Owned(new SelfUnregistering{&registry, "d", &releases}), "d");
  }
  // One from Unregister, two from Clear and one from the destructor.
  EXPECT_EQ(releases, 4);
}

}  // namespace
