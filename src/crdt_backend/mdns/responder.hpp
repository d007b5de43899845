#pragma once
// Announcing a service over multicast DNS (RFC 6762, 6763), in-process: the
// instance and host names are probed first and renamed on a conflict
// ("Name (2)", "host-2"), then announced, and queries for the service type,
// the instance or the host are answered with PTR, SRV, TXT and A records of
// the interface they came on. Dropping the registration says goodbye.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cancellation.hpp"
#include "runtime/task.hpp"
#include "util/expected.hpp"

namespace crdt_backend::mdns {

class Responder;

struct ServiceDescription {
  std::string service_type;   // "_orvelle_collaboration._tcp"
  std::string instance_name;  // the name to ask for first
  std::uint16_t port = 0;
  std::vector<std::string> txt;
  std::string host_label;  // empty: this machine's name
};

class MdnsRegistration {
 public:
  MdnsRegistration(std::shared_ptr<Responder> responder, runtime::DropGuard guard);
  ~MdnsRegistration();
  MdnsRegistration(const MdnsRegistration&) = delete;
  MdnsRegistration& operator=(const MdnsRegistration&) = delete;

  // The instance name in use, after any renames.
  std::string instance_name() const;
  std::string host_name() const;
  // Probing has ended and the records went out.
  bool announced() const;

 private:
  std::shared_ptr<Responder> responder_;
  runtime::DropGuard guard_;
};

// Starts probing at once; the error is the system's when the multicast
// socket cannot be opened.
util::Expected<std::unique_ptr<MdnsRegistration>, std::string> register_service(runtime::Executor executor,
                                                                                ServiceDescription service);

// "Name (2)", "Name (3)", ...: the instance names tried after a conflict.
std::string renamed_instance(const std::string& base, int attempt);
// This machine's name as the first label of its ".local" name.
std::string local_host_label();

}  // namespace crdt_backend::mdns
