#pragma once
// DNS messages as multicast DNS uses them (RFC 1035, 6762): questions and
// resource records, with the record types service discovery needs (A, PTR,
// SRV, TXT) readable and every other type kept as bytes. Reading checks every
// count, length and name pointer against the packet; names inside PTR and
// SRV data are stored uncompressed, so equal records have equal bytes.
// Writing never compresses.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"

namespace crdt_backend::mdns {

using Bytes = std::vector<std::uint8_t>;

enum RecordType : std::uint16_t { A = 1, PTR = 12, TXT = 16, AAAA = 28, SRV = 33, ANY = 255 };
inline constexpr std::uint16_t kClassIn = 1;
// The top bit of a question's class asks for a unicast answer; of a
// record's class, tells caches to flush older records of that name and type.
inline constexpr std::uint16_t kClassTopBit = 0x8000;
inline constexpr std::uint16_t kResponseFlags = 0x8400;  // response, authoritative

// A name as its labels; compared without regard to ASCII case.
struct DnsName {
  std::vector<std::string> labels;

  static DnsName parse(std::string_view dotted);  // "a.b.local"; labels may not contain dots here
  DnsName child(std::string label) const;         // label + this
  std::string text() const;                       // labels joined by dots
  bool operator==(const DnsName& other) const;    // ASCII case-insensitive
};

struct Question {
  DnsName name;
  std::uint16_t type = PTR;
  std::uint16_t klass = kClassIn;  // with the unicast-response bit
};

struct SrvData {
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
  std::uint16_t port = 0;
  DnsName target;
};

struct Record {
  DnsName name;
  std::uint16_t type = A;
  std::uint16_t klass = kClassIn;  // with the cache-flush bit
  std::uint32_t ttl = 0;
  Bytes rdata;  // canonical: names uncompressed

  bool cache_flush() const { return (klass & kClassTopBit) != 0; }
  std::uint16_t record_class() const { return klass & ~kClassTopBit; }

  std::optional<std::array<std::uint8_t, 4>> a() const;
  std::optional<DnsName> ptr() const;
  std::optional<SrvData> srv() const;
  std::optional<std::vector<std::string>> txt() const;

  // Same name, type, class (cache-flush aside) and data.
  bool same_data(const Record& other) const;
};

Record a_record(DnsName name, std::array<std::uint8_t, 4> address, std::uint32_t ttl, bool unique);
Record ptr_record(DnsName name, const DnsName& target, std::uint32_t ttl);
Record srv_record(DnsName name, const SrvData& srv, std::uint32_t ttl);
Record txt_record(DnsName name, const std::vector<std::string>& entries, std::uint32_t ttl);

struct DnsMessage {
  std::uint16_t id = 0;
  std::uint16_t flags = 0;
  std::vector<Question> questions;
  std::vector<Record> answers;
  std::vector<Record> authorities;
  std::vector<Record> additionals;

  bool is_response() const { return (flags & 0x8000) != 0; }
};

Bytes encode(const DnsMessage& message);
// The message, or what was wrong with the packet.
util::Expected<DnsMessage, std::string> decode(std::span<const std::uint8_t> packet);

// A one-question query: identifier 0, flags 0, the name and type, class IN.
Bytes query_packet(const DnsName& name, std::uint16_t type, bool unicast_response = false);

}  // namespace crdt_backend::mdns
