/*
 * Edits one entry of the reservation queue from the popup's buttons. OpenQueueItemPopup keeps the
 * entry's text in m_queueEntry; EditQueueFromPopup finds it again in the live queue, sends the
 * edit over the link and repeats it locally with ApplyQueueOperation, then closes the popup.
 */
#include "features/popups/queue_item_popup.h"

#include <algorithm>

#include "features/popups/reserve_popup.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"

int QueueOperationOf(int control_id) {
  switch (control_id) {
    case IDC_QUEUE_DELETE:
      return kQueueDelete;
    case IDC_QUEUE_UP:
      return kQueueUp;
    case IDC_QUEUE_DOWN:
      return kQueueDown;
    case IDC_QUEUE_TOP:
      return kQueueTop;
    case IDC_QUEUE_BOTTOM:
      return kQueueBottom;
    default:
      return -1;
  }
}

void ApplyQueueOperation(std::vector<std::u16string>* queue, std::size_t position, int operation) {
  std::vector<std::u16string>& q = *queue;
  if (position >= q.size()) return;
  const auto at = q.begin() + static_cast<std::ptrdiff_t>(position);
  switch (operation) {
    case kQueueDelete:
      q.erase(at);
      break;
    case kQueueUp:
      if (position > 0) std::swap(q[position], q[position - 1]);
      break;
    case kQueueDown:
      if (position + 1 < q.size()) std::swap(q[position], q[position + 1]);
      break;
    case kQueueTop:
      // The rotations move one entry and keep the order of the others: for a, b, c, Top on
      // position 2 gives c, a, b, and Bottom on position 0 gives b, c, a.
      std::rotate(q.begin(), at, at + 1);
      break;
    case kQueueBottom:
      std::rotate(at, at + 1, q.end());
      break;
    default:
      break;
  }
}

void OpenQueueItemPopup(CSonglistView& view, std::u16string_view entry) {
  view.m_queueEntry = std::u16string(entry);
  CDXUTDialog& d = view.m_screen.queueItemPopup;
  const bool several = view.LinkView().queue_list.size() > 1;
  for (int id : {IDC_QUEUE_UP, IDC_QUEUE_DOWN, IDC_QUEUE_TOP, IDC_QUEUE_BOTTOM}) {
    if (CDXUTButton* b = d.GetButton(id)) b->SetEnabled(several);
  }
  d.SetVisible(true);
}

void EditQueueFromPopup(CSonglistView& view, int operation) {
  std::vector<std::u16string>& queue = view.LinkView().queue_list;
  // The position is looked up now rather than remembered at opening, because the queue may have
  // been replaced meanwhile. Number 0 means the entry has no usable number and matches nothing.
  const std::uint32_t song = SongNumberOf(view.m_queueEntry);
  const auto found =
      std::find_if(queue.begin(), queue.end(), [&](const std::u16string& row) { return SongNumberOf(row) == song; });
  if (song != 0 && found != queue.end()) {
    const std::size_t position = static_cast<std::size_t>(found - queue.begin());
    // The position sent is the one before the local change. Without a link only the local list is
    // edited.
    if (CServerLink* link = view.frame() ? view.frame()->link() : nullptr) {
      link->EditQueue(static_cast<std::int32_t>(song), static_cast<std::int32_t>(position), operation);
    }
    ApplyQueueOperation(&queue, position, operation);
    view.RefreshQueuePage();
  }
  CloseQueueItemPopup(view);
}

void CloseQueueItemPopup(CSonglistView& view) {
  view.m_queueEntry.clear();
  view.m_screen.queueItemPopup.SetVisible(false);
}
