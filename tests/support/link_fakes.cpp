/*
 * Lets a link run in tests without a network or the user's own settings. LinkSandbox swaps in its
 * own environment, log, folders and profile. FakeSocketFactory hands out sockets that all write to
 * one Shared record, through which the test also reaches the link's owner interface to play the
 * remote side. LinkRouter passes window messages and timers on to the link.
 */
#include "tests/support/link_fakes.h"

#include <unistd.h>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "link/server_link.h"
#include "link/stream_reassembler.h"

namespace test_support {

LinkSandbox::LinkSandbox() {
  env.vars["CUEPAD_DATA_DIR"] = dir_.Join("data") + "/";
  env.vars["CUEPAD_CONFIG_DIR"] = dir_.Join("config");
  env.vars["CUEPAD_PROGRAM_DIR"] = program_folder();
  platform::DefaultEnv()->CreateFolder(program_folder());
  platform::DefaultEnv()->CreateFolder(dir_.Join("data"));
  // From here the sandbox's env is the current one, so the variables must be set before it and the
  // resets come after it.
  scoped_ = std::make_unique<platform::ScopedEnv>(&env);
  LogResetForTests();
  ResetFoldersForTests();
  ResetAppSettingsForTests();
  SetAppProfile(platform::NewMemoryProfileStore());
}

LinkSandbox::~LinkSandbox() {
  LogResetForTests();
  SetAppProfile(nullptr);
  ResetAppSettingsForTests();
  // The sandbox's env stays current while the log, profile and settings are put back; the folders
  // are reset only once it is gone.
  scoped_.reset();
  ResetFoldersForTests();
}

bool LinkSandbox::LinkCurl() {
  const std::string target = "/usr/bin/curl";
  if (!platform::DefaultEnv()->Exists(target)) return false;
  // symlink fails when the name already exists, so a second call in the same sandbox returns
  // false.
  return ::symlink(target.c_str(), (program_folder() + "/curl").c_str()) == 0;
}

std::string LinkSandbox::LogText() const {
  std::string text;
  platform::DefaultEnv()->ReadFile(dir_.Join("data/cuepad.log"), &text);
  return text;
}

platform::ConnectStart FakeLinkSocket::Connect(const std::string& host, std::uint16_t port, int*) {
  shared_->connects.push_back(host + ":" + std::to_string(port));
  return shared_->start;
}

bool FakeLinkSocket::WaitConnected(int, int* waited_ms) {
  ++shared_->waits;
  if (waited_ms != nullptr) *waited_ms = 0;
  return shared_->wait_succeeds;
}

bool FakeLinkSocket::Send(std::string_view bytes) {
  // The reassembler lives for this call only, so a packet is recorded only if one Send carries all
  // of it. Items of other kinds are dropped.
  CStreamReassembler r;
  r.Feed(bytes);
  CStreamReassembler::Item item;
  while (r.Next(&item)) {
    if (item.kind == CStreamReassembler::ItemKind::kPacket) shared_->sent.push_back(item.packet);
  }
  return true;
}

LinkSocketFactory FakeSocketFactory(std::shared_ptr<FakeLinkSocket::Shared> shared) {
  return [shared](ILinkSocketOwner* owner) -> std::unique_ptr<ILinkSocket> {
    // Each new socket replaces the owner, so events a test raises reach the link that made the
    // latest one.
    shared->owner = owner;
    ++shared->sockets_made;
    return std::make_unique<FakeLinkSocket>(shared);
  };
}

std::vector<std::uint32_t> SentCodes(const FakeLinkSocket::Shared& shared) {
  std::vector<std::uint32_t> codes;
  for (const Packet& p : shared.sent) codes.push_back(p.header.code);
  return codes;
}

void LinkRouter::OnMessage(const platform::WindowMessage& m) {
  // Recorded before forwarding, so messages are kept even with no link, and ahead of whatever
  // handling them causes.
  seen.push_back(m);
  if (link != nullptr) link->OnMessage(m);
}

void LinkRouter::OnTimer(unsigned id) {
  if (link != nullptr) link->OnTimer(id);
}

}  // namespace test_support
