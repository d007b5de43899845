#pragma once
// The message logs of one show: the last 20 OSC messages it received and the
// last 20 it sent, each with its outcome. The whole log goes to the show's
// windows ("osc_log_message", "osc_send_log_message") after every sent
// message, after every batch of received packets and after clearing; a
// window that missed one update is complete again with the next. While
// messages keep coming each log goes out about every kLogPublishInterval,
// and always once more when they stop. Within that pace the windows get
// every message, in order (an update goes out before an entry no update
// carried would drop out of the ring); a flood beyond it is shown as the
// log stands at each update, so what crosses to the windows stays bounded.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/emit_event.hpp"
#include "menu_bar_and_events/app_event.hpp"
#include "osc/osc_packet.hpp"
#include "osc/osc_server.hpp"

namespace osc {

using Json = nlohmann::ordered_json;
using WallClock = std::chrono::system_clock;

inline constexpr std::size_t kOscLogCapacity = 20;
// Where the OSC API sends the failures of requests that expected a reply.
inline constexpr std::string_view kErrorAddress = "/orvelle/error";

// "success", "ignored" or {"error": text} in the logs.
struct OscMessageStatus {
  enum class Kind { Success, Ignored, Error };
  Kind kind = Kind::Success;
  std::string error;

  static OscMessageStatus success() { return {Kind::Success, {}}; }
  static OscMessageStatus ignored() { return {Kind::Ignored, {}}; }
  static OscMessageStatus failed(std::string text) { return {Kind::Error, std::move(text)}; }
  Json to_json() const;
  bool operator==(const OscMessageStatus&) const = default;
};

struct ReceivedOscMessage {
  Message message;
  Endpoint sender;
  WallClock::time_point handled_at;
  OscMessageStatus status;
};

struct SentOscMessage {
  Message message;
  Endpoint destination;
  WallClock::time_point logged_at;
  OscMessageStatus status;
  // A last string argument kept shared with the value it came from instead
  // of copied into `message`: a reply far larger than a datagram, which
  // could not go, is logged without a copy of its text.
  std::shared_ptr<const std::string> shared_text = nullptr;
};

// Whole milliseconds since 1970 (0 for an earlier clock).
std::uint64_t timestamp_millis(WallClock::time_point time);

// {"message", "sourceAddress", "timestamp", "status"}.
Json log_entry_json(const ReceivedOscMessage& entry);
// {"message", "destination", "timestamp", "status", "errorMessage"}; the
// error message is the text of a sent error reply, else null.
Json send_log_entry_json(const SentOscMessage& entry);

// While messages keep coming a log goes to the windows at most this often;
// updates that carry entries before they drop out of the ring may go
// sooner, as long as all updates together stay within kLogPublishBurst of
// one per interval. A flood is shown as the log stands every so often,
// never as a backlog of events the windows would have to work through.
// The log tables show an update at most every 250 ms too: each update sent
// more often was read whole by every window that listens (the JSON of 20
// entries) only to be passed over, and under a flood that garbage grew each
// log page by tens of megabytes before its collector took it in.
inline constexpr auto kLogPublishInterval = std::chrono::milliseconds(250);
inline constexpr int kLogPublishBurst = 4;

// The latest kOscLogCapacity entries of one log as they were recorded,
// oldest first. An entry's JSON form is made the first time an update or a
// reader needs it and kept for the next, so an entry that drops out unseen
// is never formatted.
template <class Record, Json (*ToJson)(const Record&)>
class LogRing {
 public:
  void push(Record record) {
    if (entries_.size() < kOscLogCapacity) {
      entries_.push_back({std::move(record), std::nullopt});
      return;
    }
    entries_[oldest_] = {std::move(record), std::nullopt};
    oldest_ = (oldest_ + 1) % kOscLogCapacity;
  }
  void clear() {
    entries_.clear();
    oldest_ = 0;
  }
  // The whole log as the windows get it.
  Json json() const {
    Json out = Json::array();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[(oldest_ + i) % entries_.size()];
      if (!entry.json) entry.json = ToJson(entry.record);
      out.push_back(*entry.json);
    }
    return out;
  }

 private:
  struct Entry {
    Record record;
    mutable std::optional<Json> json;  // made on first use
  };
  std::vector<Entry> entries_;
  std::size_t oldest_ = 0;  // where the oldest entry is once the ring is full
};

class OscMessageLogs {
 public:
  using Clock = std::chrono::steady_clock;
  // Asks for `publish_due` to be called once `delay` has passed.
  using Scheduler = std::function<void(Clock::duration delay)>;

  // Events go to the windows of `document` through `events` (none: no events).
  OscMessageLogs(app::EmitEvent* events, std::int32_t document) : events_(events), document_(document) {}
  // Without a scheduler every change goes out at once.
  void set_scheduler(Scheduler schedule) { schedule_ = std::move(schedule); }

  // Received messages go to the windows when `publish_received` is called,
  // or earlier when the log would otherwise drop one they never got and the
  // pace allows it.
  void record_received(ReceivedOscMessage entry);
  void publish_received();
  void record_sent(SentOscMessage entry);
  void clear_received();
  void clear_sent();
  // Sends each log that changed since it last went out, once its interval is up.
  void publish_due();

  // Oldest first.
  Json received_json() const { return received_.ring.json(); }
  Json sent_json() const { return sent_.ring.json(); }

 private:
  // One log with its pace towards the windows.
  template <class Ring>
  struct Stream {
    std::string_view event;
    Ring ring;
    std::optional<Clock::time_point> sent_at;
    // Updates ahead of the pace (kLogPublishBurst at most): each update
    // moves it one interval on, from now at the earliest.
    std::optional<Clock::time_point> paced_until;
    bool waiting = false;  // changed since it last went out
    std::size_t unpublished = 0;  // entries no update has carried yet
  };
  using ReceivedStream = Stream<LogRing<ReceivedOscMessage, log_entry_json>>;
  using SentStream = Stream<LogRing<SentOscMessage, send_log_entry_json>>;

  template <class S, class Record>
  void record(S& stream, Record entry);
  // Whether an entry no update carried may still go out before it drops.
  template <class S>
  static bool may_catch_up(const S& stream, Clock::time_point now);
  // Now when the last update is an interval ago, else when it will be.
  template <class S>
  void changed(S& stream);
  template <class S>
  void publish(S& stream, Clock::time_point now);

  app::EmitEvent* events_ = nullptr;
  std::int32_t document_ = 0;
  Scheduler schedule_;
  bool scheduled_ = false;
  ReceivedStream received_{events::kOscLogMessage, {}, std::nullopt, std::nullopt, false, 0};
  SentStream sent_{events::kOscSendLogMessage, {}, std::nullopt, std::nullopt, false, 0};
};

}  // namespace osc
