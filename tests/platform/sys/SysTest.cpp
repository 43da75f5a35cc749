/*
 * Tests the platform services one by one: random numbers, asset paths, capped reads, confined
 * writes, threads, seeds, the clock and the power status. The file tests share a fixture that puts
 * a small asset tree in a scratch folder, and those that use names relative to the asset root move
 * the working directory there for their duration. The thread tests end only once a stop request
 * reaches the thread's body, so a broken stop shows as a test that hangs rather than as a failed
 * check.
 */
#include "platform/sys/AssetPath.h"
#include "platform/sys/AtomicWriter.h"
#include "platform/sys/CRand.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Entropy.h"
#include "platform/sys/Power.h"
#include "platform/sys/Processors.h"
#include "platform/sys/Thread.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace platform::sys;

TEST(CRand, MatchesTheClassicGenerator) {
  CSRand(1);
  std::vector<int> values;
  for (int i = 0; i < 5; ++i) values.push_back(CRand());
  // These are the values of s = s * 214013 + 2531011 with bits 16 to 30 returned: from seed 1, s
  // becomes 2745024, and 2745024 >> 16 is 41.
  EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  // Seeding replaces the whole state, so the sequence starts over.
  CSRand(1);
  EXPECT_EQ(CRand(), 41);
  for (int i = 0; i < 1000; ++i) {
    int v = CRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kCRandMax);
  }
}

// googletest builds a new fixture object for each test and runs SetUp before its body. The
// capitals in Assets/Scripts/Boot.lua matter, as the tests look the file up under other spellings.
class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch.Write("Assets/Scripts/Boot.lua", "print('x')"); }
  qortest::ScratchFolder scratch;
  // Must stay below scratch: members are initialised in declaration order, and this one calls
  // scratch.Path().
  const fs::path root = scratch.Path();
};

TEST_F(AssetFolderTest, ResolvesBackslashesAndCase) {
  const std::string base = root.string() + "/";
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {base + "Assets\\Scripts\\Boot.lua", base + "Assets/Scripts/Boot.lua"},
      {base + "assets\\scripts\\boot.LUA", base + "Assets/Scripts/Boot.lua"},
      {base + "ASSETS/Scripts/boot.lua", base + "Assets/Scripts/Boot.lua"},
      {base + "Assets\\Missing\\boot.lua", base + "Assets/Missing/boot.lua"},
      {"", ""},
  };
  // Where a part of the path doesn't exist, the slashes are still turned but the spelling stays as
  // given, as in the row with Missing.
  for (const Case& c : cases) EXPECT_EQ(ResolveAssetPath(c.name), c.expected) << c.name;
  std::string content;
  EXPECT_TRUE(ReadAssetFile(base + "assets\\SCRIPTS\\boot.lua", content));
  EXPECT_EQ(content, "print('x')");
  EXPECT_FALSE(ReadAssetFile(base + "Assets\\nothing.lua", content));
}

// Only regular files within the cap are read; the others are refused
// before anything is read, and a pipe without a writer never blocks.
TEST_F(AssetFolderTest, WholeFileReadsAreCappedAndRegularFilesOnly) {
  using Status = FileRead::Status;
  scratch.Write("ten.txt", "0123456789");
  scratch.Write("empty.txt", "");
  ASSERT_EQ(::mkfifo(scratch.Path("pipe").c_str(), 0600), 0);
  {
    // The inner block closes the stream, so the byte has reached the file before its size is
    // looked at.
    std::ofstream sparse(scratch.Path("huge.xml"), std::ios::binary);
    // One byte put at offset kMaxTextAssetBytes makes the file exactly one byte larger than the
    // cap. The gap before it takes no disk space where the file system supports holes.
    sparse.seekp(static_cast<std::streamoff>(kMaxTextAssetBytes));
    sparse.put('>');
  }
  struct Case {
    std::string name;
    size_t cap;
    Status status;
    const char* reason;
  } cases[] = {
      {scratch.Path("ten.txt"), 10, Status::Ok, ""},
      {scratch.Path("empty.txt"), 10, Status::Ok, ""},
      {scratch.Path("ten.txt"), 9, Status::Refused, "larger than 9 bytes"},
      {scratch.Path("huge.xml"), kMaxTextAssetBytes, Status::Refused, "larger than 64 MB"},
      {scratch.Path("missing.txt"), 10, Status::NotFound, "No such file or directory"},
      {scratch.Path("Assets"), 10, Status::Refused, "not a regular file"},
      {scratch.Path("pipe"), 10, Status::Refused, "not a regular file"},
      {"/dev/zero", kMaxTextAssetBytes, Status::Refused, "not a regular file"},
  };
  // The cap is inclusive: ten bytes pass with a cap of 10 and are refused with 9. The kind of file
  // counts as well as its size, since /dev/zero has no length to compare and yet never ends.
  for (const Case& c : cases) {
    std::string text = "unchanged";
    FileRead read = ReadAssetFile(c.name, text, c.cap);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.reason, c.reason) << c.name;
    if (!read) {
      EXPECT_EQ(text, "unchanged") << c.name;
    }
  }
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadAssetFile(scratch.Path("ten.txt"), bytes));
  EXPECT_EQ(bytes.size(), 10u);
  FileRead opened;
  EXPECT_EQ(OpenAssetFile("/dev/zero", opened), nullptr);
  EXPECT_EQ(opened.reason, "not a regular file");
  // opened still holds the refusal from above, so a successful open has to overwrite it for the
  // next check to pass.
  std::FILE* file = OpenAssetFile(scratch.Path("ten.txt"), opened);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(std::fgetc(file), '0');
  // An opened file belongs to the caller, who has to close it.
  std::fclose(file);
}

TEST_F(AssetFolderTest, ConfinedWriterRefusesEscapesAndReplacesAtomically) {
  const std::string folder = root.string() + "/assets\\scripts";
  // Only a single plain file name is accepted. A slash of either kind is refused even in a/b.lua,
  // which would have stayed below the folder.
  for (const char* bad : {"", ".", "..", "../evil.lua", "a/b.lua", "a\\b.lua", "/etc/passwd"}) {
    EXPECT_EQ(WriteFileConfined(folder, bad, "x"), WriteResult::BadName) << bad;
  }
  EXPECT_EQ(WriteFileConfined(folder, "Colors.lua", "first"), WriteResult::Ok);
  EXPECT_EQ(WriteFileConfined(folder, "Colors.lua", "second"), WriteResult::Ok);
  std::string content;
  EXPECT_TRUE(ReadAssetFile(root.string() + "/Assets/Scripts/Colors.lua", content));
  EXPECT_EQ(content, "second");
  // The writer doesn't make a missing folder; that is an IoError, as the name itself is good.
  EXPECT_EQ(WriteFileConfined(root.string() + "/NoSuchFolder", "x.lua", "x"), WriteResult::IoError);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root / "Assets" / "Scripts")) files += entry.is_regular_file();
  // Boot.lua from SetUp and Colors.lua, which was written twice, make two.
  EXPECT_EQ(files, 2);  // no temporary left behind
}

// Asset names may name folders but never leave the asset root.
TEST_F(AssetFolderTest, AssetNamesStayInTheAssetRoot) {
  // The working directory belongs to the whole process, so it has to be put back. The checks in
  // between are EXPECTs, which carry on after a failure; an ASSERT would return before the last
  // line restores it.
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  for (const char* bad : {"../x.xml", "Assets\\..\\..\\x.xml", "Assets/../../x.xml", "/tmp/x.xml", "\\x.xml",
                          "Assets\\", "C:\\x.xml", "Assets/Scripts/.."}) {
    EXPECT_EQ(WriteAssetFile(bad, "x"), WriteResult::BadName) << bad;
  }
  EXPECT_EQ(WriteAssetFile("assets\\scripts\\Saved.xml", "kept"), WriteResult::Ok);
  EXPECT_EQ(WriteAssetFile("Top.xml", "top"), WriteResult::Ok);
  std::string content;
  EXPECT_TRUE(ReadAssetFile("Assets/Scripts/Saved.xml", content));
  EXPECT_EQ(content, "kept");
  EXPECT_TRUE(ReadAssetFile("Top.xml", content));
  // Both spellings of Assets/../../x.xml, and ../x.xml too, would have landed here.
  EXPECT_FALSE(fs::exists(root.parent_path() / "x.xml"));
  fs::current_path(previous);
}

// Missing folders are made inside the asset root, existing ones found in
// any case; names that leave the root, and a file in the way, are refused.
TEST_F(AssetFolderTest, MakeAssetFolderMakesWhatIsMissing) {
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  EXPECT_EQ(MakeAssetFolder("assets\\scripts\\spawnPoints\\deeper"), WriteResult::Ok);
  // The existing part is matched to Assets/Scripts, and the two new folders keep the spelling they
  // were asked for, so no second tree in lower case appears.
  EXPECT_TRUE(fs::is_directory(root / "Assets" / "Scripts" / "spawnPoints" / "deeper"));
  EXPECT_EQ(MakeAssetFolder("Assets/Scripts/spawnPoints"), WriteResult::Ok);  // already there
  EXPECT_EQ(WriteAssetFile("Assets\\Scripts\\spawnPoints\\x.lua", "x"), WriteResult::Ok);
  for (const char* bad : {"", "/tmp/x", "\\x", "Assets/../..", "..", "C:\\x"}) {
    EXPECT_EQ(MakeAssetFolder(bad), WriteResult::BadName) << bad;
  }
  // Boot.lua is a file, so nothing can be made beneath it. The name is well formed, hence IoError
  // and not BadName.
  EXPECT_EQ(MakeAssetFolder("Assets/Scripts/Boot.lua/inner"), WriteResult::IoError);
  fs::current_path(previous);
}

TEST(Threads, StopFlagAndJoin) {
  std::atomic<int> loops{0};
  Thread thread;
  thread.Start([&](const std::atomic<bool>& stop) {
    while (!stop.load()) {
      ++loops;
      sleep_ms(1);
    }
  });
  thread.SetPriority(ThreadPriority::Lowest);
  thread.SetPriority(ThreadPriority::AboveNormal);  // may be refused; silently
  thread.PinToAllowedCpu(ProcessorCount() > 1 ? 1 : 0);
  thread.PinToAllowedCpu(100000);  // out of range: nothing happens
  while (loops.load() < 3) sleep_ms(1);
  // Sent only after three rounds, which shows that the body kept running through the priority and
  // pinning calls.
  thread.RequestStop();
  thread.Join();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_GE(ProcessorCount(), 1);
}

// A body that waits a long time between rounds still stops at once: the
// wait ends with the request, and a wait without one runs out.
TEST(Threads, WaitForStopEndsWithTheRequest) {
  Thread thread;
  std::atomic<bool> waiting{false};
  std::atomic<bool> stoppedEarly{false};
  thread.Start([&](const std::atomic<bool>&) {
    // Without a request the wait runs out after a millisecond and gives false; true is kept for a
    // stop.
    EXPECT_FALSE(thread.WaitForStop(0.001));
    // Raised just before the long wait, so the request may come shortly before that wait or during
    // it. Both must end it with true.
    waiting = true;
    stoppedEarly = thread.WaitForStop(3600.0);
  });
  while (!waiting.load()) sleep_ms(1);
  thread.RequestStop();
  // The body uses locals of this test by reference, so it has to finish before they go;
  // stoppedEarly is final from here on.
  thread.Join();
  EXPECT_TRUE(stoppedEarly.load());
  EXPECT_TRUE(thread.WaitForStop(3600.0));  // already requested: no wait
}

TEST(Entropy, FourBytesLittleEndianElseTheClock) {
  const std::string path = ::testing::TempDir() + "/qor_entropy_seed.bin";
  // The length is given because the bytes contain a zero. The temporary stream closes at the end
  // of the statement, so the file is complete when it is read.
  std::ofstream(path, std::ios::binary).write("\x6d\x15\x00\x80", 4);
  EXPECT_EQ(EntropySeed(path.c_str()), 0x8000156du);
  // Opening the file again empties it, which leaves three bytes, one too few for a seed.
  std::ofstream(path, std::ios::binary).write("\x01\x02\x03", 3);
  // The clock seed is the milliseconds since 1970, wrapped to 32 bits.
  auto clockMs = [] {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  };
  for (const char* source : {path.c_str(), "/no/such/entropy", static_cast<const char*>(nullptr)}) {
    const uint32_t before = clockMs();
    const uint32_t seed = EntropySeed(source);
    const uint32_t after = clockMs();
    // Unsigned differences stay right when the clock wraps: with before 0xFFFFFFFE, seed 1 and
    // after 2 this compares 3 with 4. A seed from before the interval gives a huge difference and
    // fails.
    EXPECT_LE(seed - before, after - before) << (source ? source : "null");
  }
  std::remove(path.c_str());
}

TEST(Clock, IsMonotonic) {
  double before = NowSeconds();
  sleep_ms(2);
  EXPECT_GT(NowSeconds(), before);
}

TEST(Power, GivesAKnownSourceCode) {
  PowerStatus status = ReadPowerStatus();
  // The source depends on the machine running the test, so each known code passes and the
  // percentage is checked only on battery.
  EXPECT_TRUE(status.source == kPowerBattery || status.source == kPowerMains || status.source == kPowerUnknown);
  if (status.source == kPowerBattery) {
    EXPECT_LE(status.batteryPercent, 100);
  }
}
