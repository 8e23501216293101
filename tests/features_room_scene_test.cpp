// The turning room on a device whose effects and meshes record what they are
// given: the room file chosen (a venue's custom.x before room.x), the effect
// that leaves the room out, the matrices and textures of a frame, the full turn
// after 200 seconds, and the room files a data folder lacks copied in.
#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <numbers>

#include "features/room/room_files.h"
#include "features/room/room_scene.h"
#include "platform/env.h"
#include "tests/support/shell_sandbox.h"
#include "ui/gfx/null_device.h"

namespace {

// One record shared by all the fakes of a SceneDevice, which owns it; effects and meshes only
// point to it. The maps keep the last value set under a name, while the vectors grow over the
// device's whole life and are not cleared when a scene is destroyed and created again.
struct Recorded {
  std::map<std::string, glm::mat4> matrices;
  std::map<std::string, float> floats;
  std::vector<gfx::Texture*> textures;  // g_txScene at each Begin
  std::vector<int> subsets_drawn;
  std::vector<std::string> meshes_loaded;
  // SetTexture leaves the texture here and Begin copies it into the list, so a texture set after
  // Begin would only be seen by the next Begin.
  gfx::Texture* current_texture = nullptr;
};

// Accepts whatever it is given and writes down what the tests check; vectors are taken without a
// record.
class RecordingEffect : public gfx::Effect {
 public:
  RecordingEffect(Recorded* r, std::vector<std::string> techniques) : r_(r), techniques_(std::move(techniques)) {}
  std::vector<std::string> Techniques() const override { return techniques_; }
  // True only for a technique found in the effect file, so a file that holds just "Other" refuses
  // RenderScene.
  bool SetTechnique(const std::string& name) override {
    return std::find(techniques_.begin(), techniques_.end(), name) != techniques_.end();
  }
  // The comma operator stores the value first and then returns true.
  bool SetMatrix(const std::string& n, const glm::mat4& m) override { return r_->matrices[n] = m, true; }
  bool SetFloat(const std::string& n, float v) override { return r_->floats[n] = v, true; }
  bool SetVector(const std::string&, const glm::vec4&) override { return true; }
  bool SetTexture(const std::string& n, gfx::Texture* t) override {
    // Other texture names are accepted but not kept, so they cannot disturb the order checked in a
    // frame.
    if (n == "g_txScene") r_->current_texture = t;
    return true;
  }
  bool Begin() override {
    r_->textures.push_back(r_->current_texture);
    return true;
  }
  void End() override {}

 private:
  Recorded* r_;
  std::vector<std::string> techniques_;
};

// A mesh of three subsets without geometry. Each material points to a texture of its own, owned by
// textures_, so a test can tell from the pointer which material was in use.
class RecordingMesh : public gfx::Mesh {
 public:
  explicit RecordingMesh(Recorded* r) : r_(r) {
    for (int i = 0; i < 3; ++i)
      textures_.push_back(std::make_unique<gfx::MemoryTexture>(2, 2, gfx::TextureFormat::kA8R8G8B8));
    for (int i = 0; i < 3; ++i) materials_[i].texture = textures_[std::size_t(i)].get();
  }
  int SubsetCount() const override { return 3; }
  const gfx::MeshMaterial& Material(int i) const override { return materials_[i]; }
  int VertexCount() const override { return 0; }
  int TriangleCount() const override { return 0; }
  void DrawSubset(int subset) override { r_->subsets_drawn.push_back(subset); }

 private:
  Recorded* r_;
  gfx::MeshMaterial materials_[3];
  std::vector<std::unique_ptr<gfx::Texture>> textures_;
};

// The null device's effects (the file read, its techniques found) with
// recording effects and meshes of any file that exists.
class SceneDevice : public gfx::NullDevice {
 public:
  std::unique_ptr<gfx::Effect> CreateEffect(const std::string& path, std::string* errors) override {
    // The null device's effect serves only as a parser: its techniques are copied and it is
    // dropped. When it is null, the reason it gave in errors goes back to the caller.
    auto effect = gfx::NullDevice::CreateEffect(path, errors);
    if (!effect) return nullptr;
    return std::make_unique<RecordingEffect>(&recorded, effect->Techniques());
  }
  // Only the file's existence counts, its contents are not parsed, so the tests can write "room"
  // as a room file. A path is recorded only when its load succeeds.
  std::unique_ptr<gfx::Mesh> LoadMesh(const std::string& path, std::string* error) override {
    if (!platform::CurrentEnv()->Exists(path)) {
      if (error) *error = "the file cannot be read";
      return nullptr;
    }
    recorded.meshes_loaded.push_back(path);
    return std::make_unique<RecordingMesh>(&recorded);
  }
  Recorded recorded;
};

constexpr char kEffect[] = "#technique RenderScene\n#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n";

// glm matrices are indexed by column first, then row. An eps of 0 asks for exact equality; the
// default leaves space for the rounding of thousands of small turns.
void ExpectNear(const glm::mat4& a, const glm::mat4& b, float eps = 1e-3f) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << "column " << c << " row " << r;
  }
}

// The members are destroyed in reverse order: the scene goes first, while the device and the
// record its fakes point to still exist.
class RoomSceneTest : public ::testing::Test {
 protected:
  // The name is relative to the data folder and includes "media/". A failed ASSERT here ends only
  // this helper; the test that called it goes on.
  void Put(const std::string& name, const std::string& bytes) {
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data/media"));
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(sandbox.dir().Join("data/" + name), bytes));
  }

  test_support::ShellSandbox sandbox;
  SceneDevice device;
  CRoomScene scene;
};

TEST_F(RoomSceneTest, AVenuesCustomRoomReplacesTheDefaultOne) {
  Put(kSceneEffectFile, kEffect);
  Put(kDefaultRoomFile, "room");
  ASSERT_TRUE(scene.OnCreated(&device));
  EXPECT_EQ(scene.RoomFile(), sandbox.dir().Join("data/media/room.x"));
  EXPECT_TRUE(scene.Animating());
  scene.OnDestroyed();

  // The room file is chosen in OnCreated, so the new file takes effect only after the scene is
  // destroyed and created again.
  Put(kCustomRoomFile, "custom");
  ASSERT_TRUE(scene.OnCreated(&device));
  EXPECT_EQ(scene.RoomFile(), sandbox.dir().Join("data/media/custom.x"));
  // The list still holds room.x from the first creation, hence the last entry is compared.
  EXPECT_EQ(device.recorded.meshes_loaded.back(), scene.RoomFile());

  // No room at all: the device still starts, nothing turns.
  scene.OnDestroyed();
  platform::DefaultEnv()->DeleteFile(sandbox.dir().Join("data/media/custom.x"));
  platform::DefaultEnv()->DeleteFile(sandbox.dir().Join("data/media/room.x"));
  ASSERT_TRUE(scene.OnCreated(&device));
  EXPECT_FALSE(scene.Animating());
  EXPECT_NE(sandbox.LogText().find("Scene: the room " + sandbox.dir().Join("data/media/room.x") +
                                   " cannot be loaded: the file cannot be read"),
            std::string::npos);
}

// A missing or unfit effect leaves the room out, not the device: the log
// names the file and why.
TEST_F(RoomSceneTest, AMissingOrUnfitEffectLeavesTheRoomOutNamingTheFile) {
  // A room file is present in each case, so the effect alone can be the reason the room is left
  // out.
  Put(kDefaultRoomFile, "room");
  struct Case {
    const char* what;
    const char* effect;  // null: no file
    const char* error;
  };
  // The missing file has to come first: the sandbox is shared by the cases, and an effect once
  // written stays until the next case overwrites it.
  for (const Case& c :
       {Case{"missing", nullptr, "cannot read"}, Case{"no technique", "void main() {}\n", "no technique in the effect"},
        Case{"another technique", "#technique Other\n", "no technique RenderScene"}}) {
    SCOPED_TRACE(c.what);
    if (c.effect) Put(kSceneEffectFile, c.effect);
    EXPECT_TRUE(scene.OnCreated(&device));
    EXPECT_FALSE(scene.Animating());
    EXPECT_TRUE(scene.RoomFile().empty());
    // With the room left out, a reset and a frame must still go through and draw nothing.
    scene.OnReset(0.785f, 16.0f / 9.0f, 0.1f, 1000.0f, 1920, 1080);
    scene.Render();
    EXPECT_TRUE(device.recorded.subsets_drawn.empty());
    const std::string log = sandbox.LogText();
    EXPECT_NE(log.find("Scene: the scene effect " + sandbox.dir().Join("data/media/CustomUI.fx") + " cannot be used: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    scene.OnDestroyed();
  }
}

TEST_F(RoomSceneTest, AFrameSetsTheMatricesAndEachMaterialsTexture) {
  Put(kSceneEffectFile, kEffect);
  Put(kDefaultRoomFile, "room");
  ASSERT_TRUE(scene.OnCreated(&device));
  const float fov = std::numbers::pi_v<float> / 4;
  scene.OnReset(fov, 16.0f / 9.0f, 0.1f, 1000.0f, 1920, 1080);
  scene.SetTime(12.5);
  scene.Render();

  // Nothing has turned the scene yet, so the expected view is the starting one: left-handed, the
  // eye 7 units in front of the axis and looking slightly down.
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 1.5f, -7), glm::vec3(0, 0.2f, 0), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspectiveLH_NO(fov, 16.0f / 9.0f, 0.1f, 1000.0f);
  Recorded& r = device.recorded;
  // The world matrix stays the identity, exactly, because the turn goes into the view matrix.
  ExpectNear(r.matrices["g_mWorld"], glm::mat4(1.0f), 0);
  ExpectNear(r.matrices["g_mWorldViewProjection"], projection * view, 1e-5f);
  EXPECT_FLOAT_EQ(r.floats["g_fTime"], 12.5f);
  EXPECT_EQ(r.subsets_drawn, (std::vector<int>{0, 1, 2}));
  // One Begin for each subset; differing neighbours show that the texture was changed before each
  // Begin.
  ASSERT_EQ(r.textures.size(), 3u);
  EXPECT_NE(r.textures[0], r.textures[1]);
  EXPECT_NE(r.textures[1], r.textures[2]);

  // The eye stays where it is: the room turns in front of it.
  const glm::vec4 eye_in_view = view * glm::vec4(0, 1.5f, -7, 1);
  // One radian about the vertical axis moves a point 7 units from it by 2 × 7 × sin(0.5), about
  // 6.7, well over the limit of 1. A point on the axis, such as (0, 3, 0), must not move at all.
  scene.Turn(1.0f);
  const glm::vec4 eye_after = scene.ViewMatrix() * glm::vec4(0, 1.5f, -7, 1);
  EXPECT_GT(glm::length(glm::vec3(eye_after) - glm::vec3(eye_in_view)), 1.0f) << "the turn is about the room's axis";
  const glm::vec4 axis_point = scene.ViewMatrix() * glm::vec4(0, 3, 0, 1);
  const glm::vec4 axis_before = view * glm::vec4(0, 3, 0, 1);
  EXPECT_NEAR(glm::length(glm::vec3(axis_point) - glm::vec3(axis_before)), 0.0f, 1e-4f);
}

TEST_F(RoomSceneTest, TwoHundredSecondsOfFramesTurnTheRoomOnce) {
  Put(kSceneEffectFile, kEffect);
  ASSERT_TRUE(scene.OnCreated(&device));
  // π / 100 radians a second is 2π in 200 seconds. Each loop below makes 6000 turns of π / 6000,
  // which is half a turn.
  const float per_second = std::numbers::pi_v<float> / 100;
  // 60 frames a second, as the view turns it.
  for (int frame = 0; frame < 100 * 60; ++frame) scene.Turn(per_second / 60);
  // The halfway point is checked because a full turn ends where it began, and a scene that never
  // turned would pass that check too.
  const glm::mat4 half =
      CRoomScene::InitialViewMatrix() * glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float>, glm::vec3(0, 1, 0));
  ExpectNear(scene.ViewMatrix(), half);
  for (int frame = 0; frame < 100 * 60; ++frame) scene.Turn(per_second / 60);
  ExpectNear(scene.ViewMatrix(), CRoomScene::InitialViewMatrix());
}

TEST_F(RoomSceneTest, TheProgramsRoomFilesFillOnlyWhatTheDataFolderLacks) {
  platform::Env* env = platform::DefaultEnv();
  const std::string program_media = sandbox.program_folder() + "/media";
  ASSERT_TRUE(env->CreateFolder(program_media));
  for (const char* name : {"CustomUI.fx", "room.x", "wall.png"}) {
    ASSERT_TRUE(env->WriteFileAtomic(program_media + "/" + name, std::string("program ") + name));
  }
  // One of the three files is already there with other contents, so an overwrite would show in the
  // text, and the count logged below is 3 - 1 = 2.
  Put("media/CustomUI.fx", "the venue's effect");

  ProvideRoomFiles();
  std::string text;
  ASSERT_TRUE(env->ReadFile(sandbox.dir().Join("data/media/CustomUI.fx"), &text));
  EXPECT_EQ(text, "the venue's effect");
  ASSERT_TRUE(env->ReadFile(sandbox.dir().Join("data/media/room.x"), &text));
  EXPECT_EQ(text, "program room.x");
  ASSERT_TRUE(env->ReadFile(sandbox.dir().Join("data/media/wall.png"), &text));
  EXPECT_EQ(text, "program wall.png");
  EXPECT_NE(sandbox.LogText().find("Scene: 2 room files copied"), std::string::npos) << sandbox.LogText();

  // The result is the number of files copied: 0 when the target has them all, and -1, distinct
  // from that, when the source folder does not exist.
  EXPECT_EQ(CopyMissingFiles(program_media, sandbox.dir().Join("data/media")), 0) << "nothing is missing any more";
  EXPECT_EQ(CopyMissingFiles(sandbox.dir().Join("nowhere"), sandbox.dir().Join("data/media")), -1);
}

}  // namespace
