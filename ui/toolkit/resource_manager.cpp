/*
 * Keeps the caches of fonts and textures that dialogs refer to by index, and creates or frees the
 * device objects behind them. The cached descriptions outlive the device, so an index given once
 * stays good across a destroy and a new create. The order is create, reset, then lost and reset as
 * often as needed, and destroy last. AddFont and AddTexture work at any point in that cycle, with
 * or without a device.
 */
#include "ui/toolkit/resource_manager.h"

#include <algorithm>

#include "ui/toolkit/dialog.h"

CDXUTDialogResourceManager::~CDXUTDialogResourceManager() {
  // m_Dialogs holds plain pointers that are not owned here, so each dialog still registered is
  // told to let go before the manager disappears.
  for (CDXUTDialog* d : m_Dialogs) d->DetachManager();
}

bool CDXUTDialogResourceManager::OnD3D9CreateDevice(gfx::Device* device) {
  m_pDevice = device;
  // Entries added while there was no device hold only their descriptions; they get their objects
  // here, as do entries emptied by an earlier destroy.
  for (auto& f : m_FontCache) CreateFont(f.get());
  for (auto& t : m_TextureCache) CreateTexture(t.get());
  m_line = device->CreateLine();
  m_pLine = m_line.get();
  return true;
}

bool CDXUTDialogResourceManager::OnD3D9ResetDevice() {
  if (m_pDevice == nullptr) return false;
  for (auto& f : m_FontCache) {
    if (f->pFont) f->pFont->OnResetDevice();
  }
  if (m_line) m_line->OnResetDevice();
  // The sprite is made anew at each reset because OnD3D9LostDevice frees it, while fonts and the
  // line survive and are only notified.
  m_sprite = m_pDevice->CreateSprite();
  m_pSprite = m_sprite.get();
  return m_pSprite != nullptr;
}

void CDXUTDialogResourceManager::OnD3D9LostDevice() {
  for (auto& f : m_FontCache) {
    if (f->pFont) f->pFont->OnLostDevice();
  }
  if (m_line) m_line->OnLostDevice();
  m_sprite.reset();
  m_pSprite = nullptr;
}

void CDXUTDialogResourceManager::OnD3D9DestroyDevice() {
  // Only the device objects are freed. The nodes stay in place, so indices held by dialogs remain
  // valid and OnD3D9CreateDevice can rebuild from them.
  for (auto& f : m_FontCache) f->pFont.reset();
  for (auto& t : m_TextureCache) t->pTexture.reset();
  m_line.reset();
  m_pLine = nullptr;
  m_sprite.reset();
  m_pSprite = nullptr;
  m_pDevice = nullptr;
}

int CDXUTDialogResourceManager::AddFont(std::u16string_view face, int height, int weight, int width) {
  gfx::FontDesc desc{std::u16string(face), width, height, weight};
  // The position in the cache is the index, and entries are never erased or reordered. An equal
  // description gives back the earlier index instead of a second font.
  for (std::size_t i = 0; i < m_FontCache.size(); ++i) {
    if (m_FontCache[i]->desc == desc) return static_cast<int>(i);
  }
  auto node = std::make_unique<DXUTFontNode>();
  node->desc = desc;
  if (m_pDevice) CreateFont(node.get());
  m_FontCache.push_back(std::move(node));
  return static_cast<int>(m_FontCache.size()) - 1;
}

int CDXUTDialogResourceManager::AddTexture(const std::string& filename, bool useKey, gfx::Color colorKey) {
  for (std::size_t i = 0; i < m_TextureCache.size(); ++i) {
    const auto& t = *m_TextureCache[i];
    if (t.strFilename == filename && t.bUseKey == useKey && t.colorKey == colorKey) return static_cast<int>(i);
  }
  auto node = std::make_unique<DXUTTextureNode>();
  node->strFilename = filename;
  node->bUseKey = useKey;
  node->colorKey = colorKey;
  if (m_pDevice) CreateTexture(node.get());
  m_TextureCache.push_back(std::move(node));
  return static_cast<int>(m_TextureCache.size()) - 1;
}

DXUTFontNode* CDXUTDialogResourceManager::GetFontNode(int index) {
  // An index out of range gives null. The node is held through a unique_ptr, so the returned
  // pointer stays valid when the cache grows.
  if (index < 0 || std::size_t(index) >= m_FontCache.size()) return nullptr;
  return m_FontCache[std::size_t(index)].get();
}

DXUTTextureNode* CDXUTDialogResourceManager::GetTextureNode(int index) {
  if (index < 0 || std::size_t(index) >= m_TextureCache.size()) return nullptr;
  return m_TextureCache[std::size_t(index)].get();
}

void CDXUTDialogResourceManager::RegisterDialog(CDXUTDialog* dialog) {
  // A dialog is listed once however often it registers, so the destructor detaches it once.
  if (std::find(m_Dialogs.begin(), m_Dialogs.end(), dialog) == m_Dialogs.end()) m_Dialogs.push_back(dialog);
}

void CDXUTDialogResourceManager::UnregisterDialog(CDXUTDialog* dialog) {
  m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), dialog), m_Dialogs.end());
}

void CDXUTDialogResourceManager::CreateFont(DXUTFontNode* node) { node->pFont = m_pDevice->CreateFont(node->desc); }

void CDXUTDialogResourceManager::CreateTexture(DXUTTextureNode* node) {
  node->pTexture = m_pDevice->LoadTexture(node->strFilename, node->bUseKey, node->colorKey);
  // A texture that fails to load leaves a null pointer and a size of 0 by 0; the node keeps its
  // index.
  node->dwWidth = node->pTexture ? node->pTexture->Width() : 0;
  node->dwHeight = node->pTexture ? node->pTexture->Height() : 0;
}
