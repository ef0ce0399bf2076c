#pragma once
// The main window's search of the sessions' text: what a finished search found, and the one
// under way (Karvex_ps_find.cpp).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "text/search_run.h"
#include "text/session_search.h"
#include "ui/Karvex_Gauge.h"
#include "ui/Karvex_ps.h"
#include "ui/find_window.h"

namespace karvex {

struct TKarvex::TextMatches {
  TextQuery query;
  QString codePage;
  std::shared_ptr<const text::SessionSearch> search;
  // For the sessions appended since the search, matched on the window's thread.
  std::unique_ptr<text::SessionMatcher> matcher;
  std::vector<char> matched;  // per session from the first: whether its text matches
  // False once the log it was searched in is gone: its sessions are not known (shown)
  // until a search of the new log ends.
  bool complete = false;
};

struct TKarvex::PendingSearch {
  std::shared_ptr<TextMatches> matches;  // what it will give, matched still empty
  std::unique_ptr<text::SearchRun> run;
  std::function<void(const std::shared_ptr<TextMatches>&)> then;
  bool forFilter = false;  // it turns "Matching sessions only" on when it ends
  std::unique_ptr<TGaugeForm> gauge;
  // The sessions read again while it ran (following) are searched again afterwards.
  std::size_t validTo = static_cast<std::size_t>(-1);
};

}  // namespace karvex
