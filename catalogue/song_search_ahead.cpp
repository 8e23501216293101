/*
 * Makes one search index at a time on a thread of its own and hands it over on the window thread.
 * Request stops the old job, fills a new Job with a copy of the list's store and ids, and starts
 * the thread, which posts the result back. The posted step drops it unless its job is still m_job,
 * so a late step cannot disturb a newer request.
 */
#include "catalogue/song_search_ahead.h"

#include <utility>

struct CSongSearchAhead::Job {
  RecordRefList snapshot;
  const LineList* list = nullptr;  // window thread only
  SearchFieldChoice choice;
  const CPhoneticTables* tables = nullptr;
  bool player_converts = false;
  CSongSearchIndex* index = nullptr;
  std::function<bool()> current;
  std::atomic<bool> cancel{false};
};

CSongSearchAhead::CSongSearchAhead(IWindowThreadPost* post) : m_post(post) {}

CSongSearchAhead::~CSongSearchAhead() {
  *m_alive = false;
  // The thread uses m_post through this, so it must be joined before the members go; steps already
  // posted find m_alive false.
  Cancel();
}

void CSongSearchAhead::Cancel() {
  if (m_job) m_job->cancel.store(true, std::memory_order_relaxed);
  if (m_thread.joinable()) m_thread.join();
  m_job.reset();
  m_busy = false;
}

bool CSongSearchAhead::Request(CSongSearchIndex* index, const LineList& list, const SearchFieldChoice& choice,
                               const CPhoneticTables& tables, bool player_converts, std::function<bool()> current) {
  const auto* records = dynamic_cast<const RecordRefList*>(&list);
  if (records == nullptr || index == nullptr || m_post == nullptr) return false;
  if (index->Has(list, choice, tables, player_converts)) return false;
  if (m_busy && m_job->list == &list && m_job->choice == choice && m_job->tables == &tables &&
      m_job->player_converts == player_converts && m_job->snapshot.store() == records->store() &&
      m_job->snapshot.ids() == records->ids()) {
    return false;  // being made
  }
  // The old thread must be joined before m_thread is assigned below: assigning to a joinable
  // std::thread terminates the program.
  Cancel();
  auto job = std::make_shared<Job>();
  job->snapshot.SetStore(records->store());
  job->snapshot.ids() = records->ids();
  job->list = &list;
  job->choice = choice;
  job->tables = &tables;
  job->player_converts = player_converts;
  job->index = index;
  job->current = std::move(current);
  m_job = job;
  m_busy = true;
  std::weak_ptr<bool> alive = m_alive;
  m_thread = std::thread([this, job, alive] {
    auto made = std::make_shared<CSongSearchIndex::ListIndexPtr>(
        CSongSearchIndex::MakeDetached(job->snapshot, job->choice, *job->tables, job->player_converts, &job->cancel));
    m_post->PostToWindowThread([this, job, alive, made] {
      const std::shared_ptr<bool> still = alive.lock();
      if (!still || !*still || job != m_job) return;  // gone, cancelled or replaced
      if (m_thread.joinable()) m_thread.join();
      m_job.reset();
      m_busy = false;
      // The order of the tests matters: job->list may be gone, so it is dereferenced only after
      // current() has returned true.
      if (*made && job->current && job->current() && job->index->Adopt(*job->list, std::move(*made))) ++m_handed;
    });
  });
  return true;
}
