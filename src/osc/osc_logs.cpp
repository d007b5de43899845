#include "osc/osc_logs.hpp"

#include <algorithm>

#include "menu_bar_and_events/app_event.hpp"
#include "osc/osc_text.hpp"

namespace osc {

Json OscMessageStatus::to_json() const {
  switch (kind) {
    case Kind::Success: return "success";
    case Kind::Ignored: return "ignored";
    case Kind::Error: return Json{{"error", error}};
  }
  return "success";
}

std::uint64_t timestamp_millis(WallClock::time_point time) {
  const auto since_epoch = time.time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

namespace {

// The text of a sent error reply: "/orvelle/error" with a string first.
Json error_reply_text(const Message& message) {
  if (message.address != kErrorAddress || message.args.empty()) return nullptr;
  if (const auto* text = std::get_if<std::string>(&message.args.front().value)) return *text;
  return nullptr;
}

// The keys both logs share, with the address under its own key.
Json entry_json(std::string text, const char* address_key, const Endpoint& address, WallClock::time_point time,
                const OscMessageStatus& status) {
  Json out = Json::object();
  out["message"] = std::move(text);
  out[address_key] = endpoint_text(address);
  out["timestamp"] = timestamp_millis(time);
  out["status"] = status.to_json();
  return out;
}

}  // namespace

Json log_entry_json(const ReceivedOscMessage& entry) {
  return entry_json(format_osc_message(entry.message), "sourceAddress", entry.sender, entry.handled_at, entry.status);
}

Json send_log_entry_json(const SentOscMessage& entry) {
  Json out = entry_json(entry.shared_text ? format_osc_message(entry.message, *entry.shared_text)
                                          : format_osc_message(entry.message),
                        "destination", entry.destination, entry.logged_at, entry.status);
  out["errorMessage"] = error_reply_text(entry.message);
  return out;
}

template <class S>
bool OscMessageLogs::may_catch_up(const S& stream, Clock::time_point now) {
  return !stream.paced_until || now >= *stream.paced_until - (kLogPublishBurst - 1) * kLogPublishInterval;
}

template <class S>
void OscMessageLogs::publish(S& stream, Clock::time_point now) {
  stream.sent_at = now;
  stream.paced_until = std::max(stream.paced_until.value_or(now), now) + kLogPublishInterval;
  stream.waiting = false;
  stream.unpublished = 0;
  if (events_ == nullptr) return;
  const std::string event(stream.event);
  const auto target = app::EventTarget::of_document(document_);
  // With no window listening the update reaches nobody, and its entries
  // are not formatted for it.
  if (!events_->heard(event, target)) return;
  // A window that cannot be reached misses this update and catches up with the next.
  (void)events_->emit(event, target, stream.ring.json());
}

template <class S, class Record>
void OscMessageLogs::record(S& stream, Record entry) {
  // Within the pace the windows get every entry: one that no update carried
  // yet goes out before it would drop out of the ring. Beyond it the entry
  // drops unseen, and the next update shows the log as it then stands.
  if (stream.unpublished == kOscLogCapacity) {
    const auto now = Clock::now();
    if (!schedule_ || may_catch_up(stream, now)) publish(stream, now);
  }
  stream.ring.push(std::move(entry));
  ++stream.unpublished;
}

template <class S>
void OscMessageLogs::changed(S& stream) {
  const auto now = Clock::now();
  if (!schedule_ || !stream.sent_at || now - *stream.sent_at >= kLogPublishInterval) {
    publish(stream, now);
    return;
  }
  stream.waiting = true;
  if (scheduled_) return;
  scheduled_ = true;
  schedule_(*stream.sent_at + kLogPublishInterval - now);
}

void OscMessageLogs::publish_due() {
  scheduled_ = false;
  if (received_.waiting) changed(received_);
  if (sent_.waiting) changed(sent_);
}

void OscMessageLogs::record_received(ReceivedOscMessage entry) { record(received_, std::move(entry)); }

void OscMessageLogs::publish_received() { changed(received_); }

void OscMessageLogs::record_sent(SentOscMessage entry) {
  record(sent_, std::move(entry));
  changed(sent_);
}

// Clearing is the user's own doing: the windows see it at once.
void OscMessageLogs::clear_received() {
  received_.ring.clear();
  publish(received_, Clock::now());
}

void OscMessageLogs::clear_sent() {
  sent_.ring.clear();
  publish(sent_, Clock::now());
}

}  // namespace osc
