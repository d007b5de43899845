#pragma once
// Looking for a service over multicast DNS: a browse asks for the service
// type's PTR records at once and then every interval, on every interface,
// and passes on each response that answers the name, with its records in
// the order answers, authority, additional. Dropping the browse ends it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crdt_backend/mdns/dns_message.hpp"
#include "runtime/cancellation.hpp"
#include "runtime/channel.hpp"
#include "runtime/task.hpp"
#include "util/expected.hpp"

namespace crdt_backend::mdns {

struct MdnsResponse {
  std::vector<Record> records;
  // The port of the first SRV record, when there is one.
  std::optional<std::uint16_t> port;
};

class MdnsBrowse {
 public:
  MdnsBrowse(runtime::Channel<MdnsResponse> responses, runtime::DropGuard guard)
      : responses_(std::move(responses)), guard_(std::move(guard)) {}
  // The next response; nothing once the browse has ended.
  runtime::Task<std::optional<MdnsResponse>> next() { return responses_.receive(); }

 private:
  runtime::Channel<MdnsResponse> responses_;
  runtime::DropGuard guard_;
};

util::Expected<std::unique_ptr<MdnsBrowse>, std::string> browse(runtime::Executor executor, const std::string& name,
                                                                std::chrono::steady_clock::duration interval);

// One PTR question for `name` to 224.0.0.251:5353 from a port of the
// system's choosing; the error is the system's.
util::Expected<std::monostate, std::string> send_mdns_query(const std::string& name);

}  // namespace crdt_backend::mdns
