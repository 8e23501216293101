#include "features/room/room_scene.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "base/folders.h"
#include "base/log.h"
#include "features/room/room_files.h"
#include "platform/env.h"

namespace {

const glm::vec3 kEye{0.0f, 1.5f, -7.0f};
const glm::vec3 kLookAt{0.0f, 0.2f, 0.0f};
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

CRoomScene::CRoomScene() = default;

CRoomScene::~CRoomScene() = default;

glm::mat4 CRoomScene::InitialViewMatrix() { return glm::lookAtLH(kEye, kLookAt, kUp); }

bool CRoomScene::OnCreated(gfx::Device* device) {
  m_device = device;
  ProvideRoomFiles();
  platform::Env* env = platform::CurrentEnv();
  const std::string effect_path = DataFolder(kSceneEffectFile);
  std::string errors;
  m_effect = device->CreateEffect(effect_path, &errors);
  if (m_effect && !m_effect->SetTechnique(kSceneTechnique)) {
    errors = std::string("no technique ") + kSceneTechnique;
    m_effect.reset();
  }
  m_world = glm::mat4(1.0f);
  m_viewMatrix = InitialViewMatrix();
  // Without its effect or its mesh the room is left out and the dialogs are
  // drawn on the clear colour: a venue's broken file must not take the
  // kiosk's screen with it.
  if (!m_effect) {
    Log("Scene: the scene effect %s cannot be used: %s; the room is not drawn\n", effect_path.c_str(), errors.c_str());
    return true;
  }
  const std::string custom = DataFolder(kCustomRoomFile);
  m_roomFile = env->Exists(custom) ? custom : DataFolder(kDefaultRoomFile);
  std::string why;
  m_mesh = device->LoadMesh(m_roomFile, &why);
  if (!m_mesh) {
    Log("Scene: the room %s cannot be loaded: %s; no room is drawn\n", m_roomFile.c_str(), why.c_str());
    m_roomFile.clear();
  }
  return true;
}

void CRoomScene::OnReset(float fov, float aspect, float near_plane, float far_plane, int, int) {
  // OpenGL's clip depth runs from -1 to 1.
  m_projection = glm::perspectiveLH_NO(fov, aspect, near_plane, far_plane);
  if (m_effect) m_effect->OnResetDevice();
}

void CRoomScene::OnLost() {
  if (m_effect) m_effect->OnLostDevice();
}

void CRoomScene::OnDestroyed() {
  m_mesh.reset();
  m_effect.reset();
  m_device = nullptr;
}

void CRoomScene::Turn(float angle) {
  // The turn is applied before the view: the room turns about its own
  // vertical axis, in front of the fixed eye.
  m_viewMatrix = m_viewMatrix * glm::rotate(glm::mat4(1.0f), angle, kUp);
}

void CRoomScene::Render() {
  if (!m_effect || !m_mesh || m_device == nullptr) return;
  m_effect->SetMatrix("g_mWorldViewProjection", m_projection * m_viewMatrix * m_world);
  m_effect->SetMatrix("g_mWorld", m_world);
  m_effect->SetFloat("g_fTime", static_cast<float>(m_time));
  m_device->SetDepthTest(true);
  for (int i = 0; i < m_mesh->SubsetCount(); ++i) {
    m_effect->SetTexture("g_txScene", m_mesh->Material(i).texture);
    if (!m_effect->Begin()) break;
    m_mesh->DrawSubset(i);
    m_effect->End();
  }
  m_device->SetDepthTest(false);
}

std::unique_ptr<IViewScene> MakeRoomScene() { return std::make_unique<CRoomScene>(); }
