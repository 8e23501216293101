// File and folder contract tests that every Env must pass. A test file
// instantiates them for its Env with INSTANTIATE_TYPED_TEST_SUITE_P(Name,
// EnvContractTest, Types); each type gives env() and root() (an empty folder to
// work in).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace test_support {

// Fixture behind all the cases below. GoogleTest builds a new one for each test, so Traits is made
// anew each time and has to offer an empty root again. The helpers turn a failure into a marker
// string, which then shows up in the comparison that fails. The cases reach them through this->,
// because the base class depends on the template parameter.
template <typename Traits>
class EnvContractTest : public ::testing::Test {
 protected:
  platform::Env* env() { return traits_.env(); }
  // An empty name gives the root with a slash at its end, so the cases that pass "" also require
  // an Env to accept a folder path written that way.
  std::string Path(const std::string& name) { return traits_.root() + "/" + name; }
  // Folders get a slash at the end, so one comparison covers names and kinds. Nothing is sorted
  // here: the order expected by the cases has to come from ListFolder itself. The marker tells an
  // unreadable folder from an empty one.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    std::vector<std::string> names;
    if (!env()->ListFolder(folder, &entries)) return {"<unreadable>"};
    for (const auto& e : entries) names.push_back(e.name + (e.is_folder ? "/" : ""));
    return names;
  }
  std::string Read(const std::string& path) {
    std::string bytes;
    return env()->ReadFile(path, &bytes) ? bytes : "<missing>";
  }

  Traits traits_;
};

// Declares the suite without any Env type. The cases follow, and the registration at the end must
// name them before a test file can instantiate the suite.
TYPED_TEST_SUITE_P(EnvContractTest);

TYPED_TEST_P(EnvContractTest, WholeFileWriteReadAndQueries) {
  auto* env = this->env();
  const std::string file = this->Path("a.txt");
  // The length is given because the text holds a NUL; without it the string would end after "ab"
  // and the case would not test binary content.
  ASSERT_TRUE(env->WriteFileAtomic(file, std::string("ab\0c", 4)));
  EXPECT_EQ(this->Read(file), std::string("ab\0c", 4));
  EXPECT_TRUE(env->Exists(file));
  EXPECT_FALSE(env->IsFolder(file));
  EXPECT_EQ(env->FileSize(file), 4);
  EXPECT_TRUE(env->IsFolder(this->Path("")));
  EXPECT_EQ(env->FileSize(this->Path("")), -1);  // a folder has no size

  // Starts filled so that the check after the failed read proves the output is cleared, not merely
  // left alone.
  std::string bytes = "stale";
  EXPECT_FALSE(env->ReadFile(this->Path("missing"), &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(env->Exists(this->Path("missing")));
  EXPECT_EQ(env->FileSize(this->Path("missing")), -1);
  EXPECT_FALSE(env->ReadFile(this->Path(""), &bytes));  // a folder is not a file
}

TYPED_TEST_P(EnvContractTest, AtomicReplaceLeavesOnlyTheFile) {
  auto* env = this->env();
  const std::string file = this->Path("settings.ini");
  ASSERT_TRUE(env->WriteFileAtomic(file, "old"));
  ASSERT_TRUE(env->WriteFileAtomic(file, "new content"));
  EXPECT_EQ(this->Read(file), "new content");
  // Comparing the whole listing also catches a temporary file that a write left beside the target.
  EXPECT_EQ(this->Names(this->Path("")), (std::vector<std::string>{"settings.ini"}));
  // A missing folder is not made, and nothing is left behind.
  EXPECT_FALSE(env->WriteFileAtomic(this->Path("no/such/file"), "x"));
  EXPECT_FALSE(env->Exists(this->Path("no")));
  EXPECT_FALSE(env->WriteFileAtomic(this->Path(""), "x"));  // a folder is in the way
}

TYPED_TEST_P(EnvContractTest, OpenModes) {
  auto* env = this->env();
  const std::string file = this->Path("f.bin");
  // Neither reading mode creates a file, so both fail while it is missing. Writing and appending
  // do create it, as shown further down.
  EXPECT_EQ(env->OpenFile(file, platform::OpenMode::kRead), nullptr);
  EXPECT_EQ(env->OpenFile(file, platform::OpenMode::kReadWrite), nullptr);
  EXPECT_EQ(env->OpenFile(this->Path(""), platform::OpenMode::kRead), nullptr);  // folder

  {
    auto f = env->OpenFile(file, platform::OpenMode::kWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Write("hello "));
    EXPECT_TRUE(f->Write("world"));
    EXPECT_EQ(f->Tell(), 11);
    char c;
    EXPECT_EQ(f->Read(&c, 1), -1);  // write only
    EXPECT_TRUE(f->Flush());
    // The file is read by name while f is still open, so Flush has to make the bytes visible to
    // other readers, not just close.
    EXPECT_EQ(this->Read(file), "hello world");
  }
  {
    auto f = env->OpenFile(file, platform::OpenMode::kReadWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Tell(), 0);
    EXPECT_TRUE(f->Write("J"));  // overwrites in place, keeps the rest
    // The file is 11 bytes long, so 5 back from the end is 6, where "world" begins.
    EXPECT_EQ(f->Seek(-5, platform::SeekOrigin::kEnd), 6);
    char buf[16] = {};
    EXPECT_EQ(f->Read(buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f->Read(buf, sizeof buf), 0);  // end of file
    // A position before the start is refused with -1. The next two seeks then give 2, and 2 + 2 =
    // 4.
    EXPECT_EQ(f->Seek(-1, platform::SeekOrigin::kBegin), -1);
    EXPECT_EQ(f->Seek(2, platform::SeekOrigin::kBegin), 2);
    EXPECT_EQ(f->Seek(2, platform::SeekOrigin::kCurrent), 4);
  }
  EXPECT_EQ(this->Read(file), "Jello world");
  {
    auto f = env->OpenFile(file, platform::OpenMode::kAppend);
    ASSERT_NE(f, nullptr);
    // The seek itself succeeds, but it does not move where appended bytes go. Were it obeyed, the
    // "!" would replace the "J".
    EXPECT_EQ(f->Seek(0, platform::SeekOrigin::kBegin), 0);
    EXPECT_TRUE(f->Write("!"));  // still at the end
  }
  EXPECT_EQ(this->Read(file), "Jello world!");
  {
    auto f = env->OpenFile(file, platform::OpenMode::kRead);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Write("x"));
    char buf[4];
    EXPECT_EQ(f->Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "Jell");
  }
  {
    // Opening alone empties the file: nothing is written before the block closes it, and the size
    // is 0 afterwards.
    auto f = env->OpenFile(file, platform::OpenMode::kWrite);  // truncates
    ASSERT_NE(f, nullptr);
  }
  EXPECT_EQ(env->FileSize(file), 0);
  auto appended = env->OpenFile(this->Path("new.log"), platform::OpenMode::kAppend);  // creates
  ASSERT_NE(appended, nullptr);
  EXPECT_TRUE(env->Exists(this->Path("new.log")));
}

TYPED_TEST_P(EnvContractTest, FoldersListCreateRename) {
  auto* env = this->env();
  EXPECT_TRUE(env->CreateFolder(this->Path("x/y/z")));
  EXPECT_TRUE(env->CreateFolder(this->Path("x/y/z")));  // already there
  // Written before a.txt, so a listing in order of creation would fail the comparison below.
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("b.txt"), "b"));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("a.txt"), "a"));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("x/y/in.txt"), "in"));
  EXPECT_EQ(this->Names(this->Path("")), (std::vector<std::string>{"a.txt", "b.txt", "x/"}));
  EXPECT_EQ(this->Names(this->Path("x/y")), (std::vector<std::string>{"in.txt", "z/"}));
  EXPECT_EQ(this->Names(this->Path("none")), (std::vector<std::string>{"<unreadable>"}));
  EXPECT_FALSE(env->CreateFolder(this->Path("a.txt/sub")));  // a file is in the way

  EXPECT_TRUE(env->Rename(this->Path("a.txt"), this->Path("b.txt")));  // replaces b
  EXPECT_EQ(this->Read(this->Path("b.txt")), "a");
  EXPECT_FALSE(env->Exists(this->Path("a.txt")));
  // The rename above already moved a.txt away, so the source is missing and the call must fail.
  EXPECT_FALSE(env->Rename(this->Path("a.txt"), this->Path("c.txt")));
  // Renaming a folder carries its whole tree along, including the empty folder z.
  EXPECT_TRUE(env->Rename(this->Path("x"), this->Path("w")));
  EXPECT_EQ(this->Read(this->Path("w/y/in.txt")), "in");
  EXPECT_TRUE(env->IsFolder(this->Path("w/y/z")));
  EXPECT_FALSE(env->Exists(this->Path("x")));

  EXPECT_TRUE(env->DeleteFile(this->Path("b.txt")));
  EXPECT_FALSE(env->DeleteFile(this->Path("b.txt")));
  EXPECT_FALSE(env->DeleteFile(this->Path("w")));  // not a file
}

TYPED_TEST_P(EnvContractTest, DeleteFolderTree) {
  auto* env = this->env();
  ASSERT_TRUE(env->CreateFolder(this->Path("t/sub/deeper")));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("t/one"), "1"));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("t/sub/two"), "2"));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("t/sub/deeper/three"), "3"));
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("t sibling"), "keep"));  // sorts between "t" and "t/"

  // With false the folder is emptied but stays; with true, as below, it goes too.
  EXPECT_TRUE(env->DeleteFolderTree(this->Path("t"), false));
  EXPECT_TRUE(env->IsFolder(this->Path("t")));
  EXPECT_EQ(this->Names(this->Path("t")), std::vector<std::string>{});

  ASSERT_TRUE(env->WriteFileAtomic(this->Path("t/again"), "x"));
  // The slash at the end must not change which folder is meant.
  EXPECT_TRUE(env->DeleteFolderTree(this->Path("t/"), true));
  EXPECT_FALSE(env->Exists(this->Path("t")));
  // The name starts with the same letter as the deleted folder. An Env that picks what to delete
  // by a bare path prefix would lose this file.
  EXPECT_EQ(this->Read(this->Path("t sibling")), "keep");

  EXPECT_TRUE(env->DeleteFolderTree(this->Path("gone"), true));  // nothing left to delete
}

// A view holds the file's bytes as they were when it was taken, also after
// the file is replaced by renaming (as builds replace index files).
TYPED_TEST_P(EnvContractTest, FileViews) {
  auto* env = this->env();
  const std::string file = this->Path("v.txt");
  // 3 << 20 is 3,145,728 bytes. The NUL in front exposes a view that stops at a terminator, and
  // the z at the end exposes one that is cut short.
  std::string bytes(3 << 20, 'x');
  bytes[0] = '\0';
  bytes.back() = 'z';
  ASSERT_TRUE(env->WriteFileAtomic(file, bytes));
  const std::unique_ptr<platform::FileView> view = env->ViewFile(file);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->bytes() == bytes);
  // The bytes must start at an address that suits every scalar type, not just char.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(view->bytes().data()) % alignof(std::max_align_t), 0u);
  ASSERT_TRUE(env->WriteFileAtomic(file, "new"));
  EXPECT_TRUE(view->bytes() == bytes);
  ASSERT_TRUE(env->WriteFileAtomic(this->Path("empty.txt"), ""));
  const std::unique_ptr<platform::FileView> empty = env->ViewFile(this->Path("empty.txt"));
  // An empty file still gives a view, one with no bytes; nullptr is for a missing file or a
  // folder.
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->bytes().empty());
  EXPECT_EQ(env->ViewFile(this->Path("missing.txt")), nullptr);
  ASSERT_TRUE(env->CreateFolder(this->Path("folder")));
  EXPECT_EQ(env->ViewFile(this->Path("folder")), nullptr);
}

// A file filled in place: what was written up to the used size is the file,
// an old file of the name is replaced, and a fill dropped without Finish
// leaves a file the caller can remove.
TYPED_TEST_P(EnvContractTest, FilesFilledInPlace) {
  auto* env = this->env();
  const std::string file = this->Path("fill.bin");
  // The old file is larger than the fill, 5 MiB against 3 MiB, so any tail left of it would show
  // when the result is compared.
  ASSERT_TRUE(env->WriteFileAtomic(file, std::string(5 << 20, 'o')));
  std::unique_ptr<platform::FileFill> fill = env->FillFile(file, 3 << 20);
  ASSERT_NE(fill, nullptr);
  ASSERT_EQ(fill->size(), std::size_t{3} << 20);
  std::string want(fill->size(), '\0');
  // i * 7 alone repeats every 256 bytes, so all 4096-byte blocks would look alike. Adding i / 4096
  // shifts each block by one: byte 0 is 0, and byte 4096 is 28672 + 1, which is 1 as a char. A
  // block put in the wrong place is therefore noticed.
  for (std::size_t i = 0; i < want.size(); ++i) want[i] = static_cast<char>(i * 7 + i / 4096);
  std::memcpy(fill->data(), want.data(), want.size());
  // Leaves 3,144,728 bytes in use, so Finish has to cut the file below the size it was opened
  // with.
  const std::size_t used = want.size() - 1000;
  EXPECT_TRUE(fill->Finish(used));
  // Released before the read, so the comparison sees the file as it is once the fill is gone.
  fill.reset();
  std::string bytes;
  ASSERT_TRUE(env->ReadFile(file, &bytes));
  EXPECT_TRUE(bytes == want.substr(0, used));

  std::unique_ptr<platform::FileFill> empty = env->FillFile(this->Path("empty.bin"), 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Finish(0));
  EXPECT_EQ(env->FileSize(this->Path("empty.bin")), 0);

  std::unique_ptr<platform::FileFill> dropped = env->FillFile(this->Path("dropped.bin"), 4096);
  ASSERT_NE(dropped, nullptr);
  EXPECT_FALSE(dropped->Finish(4097));  // more than it holds
  dropped.reset();
  // The delete succeeds only if the file is there, which shows that a dropped fill leaves it to
  // the caller.
  EXPECT_TRUE(env->DeleteFile(this->Path("dropped.bin")));

  ASSERT_TRUE(env->CreateFolder(this->Path("folder")));
  EXPECT_EQ(env->FillFile(this->Path("folder"), 10), nullptr);
}

TYPED_TEST_P(EnvContractTest, RegularFilesReadWithinALimit) {
  auto* env = this->env();
  const std::string file = this->Path("small.txt");
  ASSERT_TRUE(env->WriteFileAtomic(file, "12345"));
  std::string bytes = "old";
  // The limit is inclusive: 5 bytes fit a limit of 5. With 4 the read fails and clears the output,
  // instead of handing back the first 4 bytes.
  EXPECT_TRUE(env->ReadRegularFile(file, 5, &bytes));
  EXPECT_EQ(bytes, "12345");
  EXPECT_FALSE(env->ReadRegularFile(file, 4, &bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(env->ReadRegularFile(this->Path("missing"), 100, &bytes));
  ASSERT_TRUE(env->CreateFolder(this->Path("folder")));
  EXPECT_FALSE(env->ReadRegularFile(this->Path("folder"), 100, &bytes));
  // Only a non-empty result is required; the exact path is not compared. An empty string means the
  // path does not exist.
  EXPECT_NE(env->RealPath(file), "");
  EXPECT_EQ(env->RealPath(this->Path("missing")), "");
}

// GoogleTest needs each TYPED_TEST_P of the suite named here and reports one left out as an error,
// so a new case must be added to this list.
REGISTER_TYPED_TEST_SUITE_P(EnvContractTest, WholeFileWriteReadAndQueries, AtomicReplaceLeavesOnlyTheFile, OpenModes,
                            FoldersListCreateRename, DeleteFolderTree, FileViews, FilesFilledInPlace,
                            RegularFilesReadWithinALimit);

}  // namespace test_support
