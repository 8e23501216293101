// Named shared memory on this system: created 0600 and zero-filled, opened
// again by name with the same bytes, an existing object of ours narrowed to
// 0600 and grown, bad names refused, removal; and the fake's sharing.
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared_memory_fake.h"

namespace {

// The process id keeps parallel runs apart and the suffix keeps tests apart, as in
// /cuepad-shm-test-4321-share. The leading slash must be the only one.
std::string UniqueName(const char* what) { return "/cuepad-shm-test-" + std::to_string(getpid()) + "-" + what; }

// Removes the name when the test ends, even when an ASSERT returns early. The result is ignored
// because the test may have removed it already.
struct Removed {
  std::string name;
  ~Removed() { platform::DefaultSharedMemory()->Remove(name); }
};

// Linux shows shared memory objects as files under /dev/shm, and name brings its own slash. If
// stat fails, the zeroed struct gives mode 0, which can't pass for 0600.
mode_t ModeOf(const std::string& name) {
  struct stat st {};
  stat(("/dev/shm" + name).c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SharedMemoryTest, CreatedOwnerOnlyThenOpenedWithTheSameBytes) {
  platform::SharedMemoryProvider* shm = platform::DefaultSharedMemory();
  Removed r{UniqueName("share")};
  std::string why;
  auto a = shm->Open(r.name, 1 << 20, &why);
  ASSERT_NE(a, nullptr) << why;
  EXPECT_TRUE(a->created());
  EXPECT_EQ(a->size(), 1u << 20);
  EXPECT_EQ(a->data()[12345], 0);
  EXPECT_EQ(ModeOf(r.name), 0600u);
  // Index 1048575 is the last byte, so reading it through b shows that the second mapping reaches
  // the full size.
  a->data()[(1 << 20) - 1] = 0x5A;

  auto b = shm->Open(r.name, 1 << 20, &why);
  ASSERT_NE(b, nullptr) << why;
  EXPECT_FALSE(b->created());
  EXPECT_EQ(b->data()[(1 << 20) - 1], 0x5A);
  b->data()[0] = 7;
  EXPECT_EQ(a->data()[0], 7);

  // Removal takes away only the name, so a second one finds nothing, while a and b keep their
  // memory.
  EXPECT_TRUE(shm->Remove(r.name));
  EXPECT_FALSE(shm->Remove(r.name));
  EXPECT_EQ(a->data()[0], 7) << "a mapping outlives the name";
}

TEST(SharedMemoryTest, AnExistingObjectOfOursIsNarrowedAndGrown) {
  Removed r{UniqueName("narrow")};
  // A usual mask such as 022 would turn 0666 into 0644. Clearing it makes the object start out
  // wide open, and the old mask returns at once.
  const mode_t old_mask = umask(0);
  // O_EXCL makes a leftover object fail the test instead of being reused.
  const int fd = shm_open(r.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  umask(old_mask);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4096), 0);
  close(fd);
  std::string why;
  auto m = platform::DefaultSharedMemory()->Open(r.name, 1 << 16, &why);
  ASSERT_NE(m, nullptr) << why;
  EXPECT_FALSE(m->created());
  EXPECT_EQ(ModeOf(r.name), 0600u);
  // The object grew from 4096 to 65536 bytes; without the growth this write would lie past its end
  // and raise SIGBUS.
  m->data()[(1 << 16) - 1] = 1;  // grown: the last byte is there
}

TEST(SharedMemoryTest, NamesThatAreNotOneComponentAreRefused) {
  for (const char* name : {"", "/", "no-slash", "/a/b"}) {
    // Fresh for each name, so an earlier message can't satisfy the check.
    std::string why;
    EXPECT_EQ(platform::DefaultSharedMemory()->Open(name, 4096, &why), nullptr) << name;
    EXPECT_NE(why.find("not a shared memory name"), std::string::npos) << why;
  }
}

TEST(FakeSharedMemoryTest, OneNameOneBlockUntilRemoved) {
  platform::FakeSharedMemory fake;
  auto a = fake.Open("/x", 64, nullptr);
  auto b = fake.Open("/x", 64, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->created());
  EXPECT_FALSE(b->created());
  a->data()[3] = 9;
  EXPECT_EQ(b->data()[3], 9);
  // The fake keeps its block at 64 bytes and refuses 65, where the system provider grows an
  // existing object.
  EXPECT_EQ(fake.Open("/x", 65, nullptr), nullptr) << "larger than the block";
  EXPECT_TRUE(fake.Remove("/x"));
  // a and b still hold the old block with 9 at index 3, so the zero read below shows that a
  // removed name gets a new block.
  auto c = fake.Open("/x", 64, nullptr);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->created());
  EXPECT_EQ(c->data()[3], 0);
}

}  // namespace
