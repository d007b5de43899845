/*
 * Converts DNS packets to message structs and back. Decoding moves one cursor through the packet,
 * header counts first and then each section in order, and the first failed read ends it with an
 * error and no partial message. Names inside PTR and SRV data are rewritten without compression,
 * because a pointer means nothing outside its packet. The record accessors and the data comparison
 * rely on that form, and the record builders produce it as well. Encoding appends big-endian
 * fields to a growing buffer and takes the counts from the section vectors.
 */
#include "crdt_backend/mdns/dns_message.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace crdt_backend::mdns {
namespace {

constexpr std::size_t kHeaderSize = 12;
// A length byte has six bits for the length; its top two bits mark a compression pointer.
constexpr std::size_t kMaxLabel = 63;
// Counts the length bytes and the closing zero as well as the label text.
constexpr std::size_t kMaxName = 255;
// Pointers only ever lead backwards, so this bounds the work on any packet.
constexpr int kMaxPointers = 64;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters of b as a has.
  // The casts matter too: tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void put_u16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_u32(Bytes& out, std::uint32_t value) {
  put_u16(out, static_cast<std::uint16_t>(value >> 16));
  put_u16(out, static_cast<std::uint16_t>(value));
}

// Writes each label as a length byte and its text, then a zero byte: "a.local" becomes 1 a 5 local
// 0, nine bytes. Labels are cut at 63 bytes, since a larger length would spill into the pointer
// bits.
void put_name(Bytes& out, const DnsName& name) {
  for (const auto& label : name.labels) {
    const std::size_t length = std::min(label.size(), kMaxLabel);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), label.begin(), label.begin() + static_cast<std::ptrdiff_t>(length));
  }
  out.push_back(0);
}

void put_record(Bytes& out, const Record& record) {
  put_name(out, record.name);
  put_u16(out, record.type);
  put_u16(out, record.klass);
  put_u32(out, record.ttl);
  put_u16(out, static_cast<std::uint16_t>(record.rdata.size()));
  out.insert(out.end(), record.rdata.begin(), record.rdata.end());
}

// Reads a packet front to back; every read is checked against its end.
class Reader {
 public:
  // Keeps a view, not a copy, so the packet must outlive the reader.
  explicit Reader(std::span<const std::uint8_t> packet) : packet_(packet) {}

  bool u16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = static_cast<std::uint16_t>((packet_[at_] << 8) | packet_[at_ + 1]);
    at_ += 2;
    return true;
  }
  // With two or three bytes left this fails after moving past the high half; callers give up on
  // the packet then, so the cursor is not restored.
  bool u32(std::uint32_t& value) {
    std::uint16_t high = 0, low = 0;
    if (!u16(high) || !u16(low)) return false;
    value = (std::uint32_t(high) << 16) | low;
    return true;
  }

  // A name at the current position, following compression pointers.
  bool name(DnsName& out) { return name_at(at_, out, &at_); }

  // The name at `offset`; `end`, when given, receives the position after
  // the name's own bytes (before any pointer's target).
  bool name_at(std::size_t offset, DnsName& out, std::size_t* end) const {
    out.labels.clear();
    std::size_t position = offset;
    // Starts at 1 for the closing zero byte; each label then adds its length plus one, so "local"
    // adds 6.
    std::size_t total = 1;
    // Labels read after a jump can run forward into the same pointer again, so the limits on
    // pointers and on total length are needed to end such a walk.
    int pointers = 0;
    bool jumped = false;
    for (;;) {
      if (position >= packet_.size()) return false;
      const std::uint8_t length = packet_[position];
      if ((length & 0xC0) == 0xC0) {
        if (position + 1 >= packet_.size() || ++pointers > kMaxPointers) return false;
        // The low 14 bits are an offset from the start of the packet: C0 0C leads to 12, the first
        // byte after the header.
        const std::size_t target = (std::size_t(length & 0x3F) << 8) | packet_[position + 1];
        if (target >= position) return false;  // only backwards: no loops
        // Only the first pointer settles the end. A name at 40 made of a one-letter label and a
        // pointer has the pointer at 42 and ends at 44, wherever the target lies.
        if (!jumped && end) *end = position + 2;
        jumped = true;
        position = target;
        continue;
      }
      if ((length & 0xC0) != 0) return false;  // reserved label kinds
      if (length == 0) {
        if (!jumped && end) *end = position + 1;
        return true;
      }
      if (position + 1 + length > packet_.size()) return false;
      total += length + 1;
      if (total > kMaxName) return false;
      out.labels.emplace_back(reinterpret_cast<const char*>(&packet_[position + 1]), length);
      position += 1 + length;
    }
  }

  bool bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (remaining() < count) return false;
    out = packet_.subspan(at_, count);
    at_ += count;
    return true;
  }

  // Offset from the start of the packet, the same base that name_at and the pointers use.
  std::size_t position() const { return at_; }
  std::size_t remaining() const { return packet_.size() - at_; }

 private:
  std::span<const std::uint8_t> packet_;
  // Never passes the packet's size, so remaining() cannot wrap around.
  std::size_t at_ = 0;
};

// Record data in canonical form: the names of PTR and SRV data uncompressed.
bool canonical_rdata(const Reader& reader, std::uint16_t type, std::size_t offset,
                     std::span<const std::uint8_t> raw, Bytes& out) {
  out.clear();
  if (type == PTR) {
    DnsName target;
    std::size_t end = 0;
    // The name must fill the data exactly. It is read from the whole packet, not from `raw`,
    // because its pointers may lead to earlier records; two raw bytes can therefore grow into a
    // full name.
    if (!reader.name_at(offset, target, &end) || end != offset + raw.size()) return false;
    put_name(out, target);
    return true;
  }
  if (type == SRV) {
    // Six bytes of priority, weight and port, then at least one byte of name.
    if (raw.size() < 7) return false;
    DnsName target;
    std::size_t end = 0;
    if (!reader.name_at(offset + 6, target, &end) || end != offset + raw.size()) return false;
    out.assign(raw.begin(), raw.begin() + 6);
    put_name(out, target);
    return true;
  }
  out.assign(raw.begin(), raw.end());
  return true;
}

bool read_record(Reader& reader, Record& record) {
  std::uint16_t length = 0;
  if (!reader.name(record.name) || !reader.u16(record.type) || !reader.u16(record.klass) || !reader.u32(record.ttl) ||
      !reader.u16(length)) {
    return false;
  }
  // Taken before bytes() moves the cursor past the data, since canonical_rdata needs the place
  // where the data starts.
  const std::size_t offset = reader.position();
  std::span<const std::uint8_t> raw;
  if (!reader.bytes(length, raw)) return false;
  return canonical_rdata(reader, record.type, offset, raw, record.rdata);
}

// The count comes from the packet, so nothing is reserved for it: a count larger than the packet
// holds simply fails at the first missing record.
bool read_section(Reader& reader, std::uint16_t count, std::vector<Record>& into) {
  for (std::uint16_t i = 0; i < count; ++i) {
    Record record;
    if (!read_record(reader, record)) return false;
    into.push_back(std::move(record));
  }
  return true;
}

// Reads names from canonical data (they are never compressed there).
std::optional<DnsName> name_in(std::span<const std::uint8_t> data) {
  Reader reader(data);
  DnsName name;
  if (!reader.name(name) || reader.remaining() != 0) return std::nullopt;
  return name;
}

}  // namespace

// A final dot adds no label, because nothing is left after it: "local." gives the same name as
// "local". Empty text gives a name without labels.
DnsName DnsName::parse(std::string_view dotted) {
  DnsName name;
  while (!dotted.empty()) {
    const auto dot = dotted.find('.');
    name.labels.emplace_back(dotted.substr(0, dot));
    if (dot == std::string_view::npos) break;
    dotted.remove_prefix(dot + 1);
  }
  return name;
}

// The label is taken whole, so unlike in parse a dot inside it does not split it; text() then
// shows that dot like any separator.
DnsName DnsName::child(std::string label) const {
  DnsName name;
  name.labels.push_back(std::move(label));
  name.labels.insert(name.labels.end(), labels.begin(), labels.end());
  return name;
}

std::string DnsName::text() const {
  std::string text;
  for (const auto& label : labels) {
    if (!text.empty()) text += '.';
    text += label;
  }
  return text;
}

bool DnsName::operator==(const DnsName& other) const {
  return labels.size() == other.labels.size() &&
         std::equal(labels.begin(), labels.end(), other.labels.begin(), equal_ignoring_case);
}

std::optional<std::array<std::uint8_t, 4>> Record::a() const {
  // Decoding keeps A data as it came, so the size has to be checked here.
  if (type != A || rdata.size() != 4) return std::nullopt;
  return std::array<std::uint8_t, 4>{rdata[0], rdata[1], rdata[2], rdata[3]};
}

std::optional<DnsName> Record::ptr() const {
  if (type != PTR) return std::nullopt;
  return name_in(rdata);
}

std::optional<SrvData> Record::srv() const {
  if (type != SRV || rdata.size() < 7) return std::nullopt;
  // The target name starts after the three 16-bit numbers and must use up the rest of the data.
  auto target = name_in(std::span(rdata).subspan(6));
  if (!target) return std::nullopt;
  const auto u16_at = [&](std::size_t i) { return static_cast<std::uint16_t>((rdata[i] << 8) | rdata[i + 1]); };
  return SrvData{u16_at(0), u16_at(2), u16_at(4), std::move(*target)};
}

// Each entry is a length byte and its text. Empty entries are skipped, so the single zero byte
// that txt_record writes for no entries reads back as an empty list; an entry running past the end
// voids the whole record.
std::optional<std::vector<std::string>> Record::txt() const {
  if (type != TXT) return std::nullopt;
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < rdata.size();) {
    const std::size_t length = rdata[i];
    if (i + 1 + length > rdata.size()) return std::nullopt;
    if (length > 0) entries.emplace_back(reinterpret_cast<const char*>(&rdata[i + 1]), length);
    i += 1 + length;
  }
  return entries;
}

// The ttl is left out of the comparison. Names inside the data are compared byte for byte, so case
// counts there, unlike in the record's own name.
bool Record::same_data(const Record& other) const {
  return name == other.name && type == other.type && record_class() == other.record_class() && rdata == other.rdata;
}

Record a_record(DnsName name, std::array<std::uint8_t, 4> address, std::uint32_t ttl, bool unique) {
  return {std::move(name), A, static_cast<std::uint16_t>(kClassIn | (unique ? kClassTopBit : 0)), ttl,
          Bytes(address.begin(), address.end())};
}

// Carries no cache-flush bit: several instances share one service type name, and the bit would
// make caches drop the others' records.
Record ptr_record(DnsName name, const DnsName& target, std::uint32_t ttl) {
  Record record{std::move(name), PTR, kClassIn, ttl, {}};
  put_name(record.rdata, target);
  return record;
}

Record srv_record(DnsName name, const SrvData& srv, std::uint32_t ttl) {
  Record record{std::move(name), SRV, kClassIn | kClassTopBit, ttl, {}};
  put_u16(record.rdata, srv.priority);
  put_u16(record.rdata, srv.weight);
  put_u16(record.rdata, srv.port);
  put_name(record.rdata, srv.target);
  return record;
}

Record txt_record(DnsName name, const std::vector<std::string>& entries, std::uint32_t ttl) {
  Record record{std::move(name), TXT, kClassIn | kClassTopBit, ttl, {}};
  for (const auto& entry : entries) {
    // The length has to fit in one byte, so longer entries are cut at 255.
    const std::size_t length = std::min<std::size_t>(entry.size(), 255);
    record.rdata.push_back(static_cast<std::uint8_t>(length));
    record.rdata.insert(record.rdata.end(), entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(length));
  }
  if (record.rdata.empty()) record.rdata.push_back(0);  // a TXT record is never empty
  return record;
}

// The order of the header fields and sections must match what decode reads.
Bytes encode(const DnsMessage& message) {
  Bytes out;
  put_u16(out, message.id);
  put_u16(out, message.flags);
  put_u16(out, static_cast<std::uint16_t>(message.questions.size()));
  put_u16(out, static_cast<std::uint16_t>(message.answers.size()));
  put_u16(out, static_cast<std::uint16_t>(message.authorities.size()));
  put_u16(out, static_cast<std::uint16_t>(message.additionals.size()));
  for (const auto& question : message.questions) {
    put_name(out, question.name);
    put_u16(out, question.type);
    put_u16(out, question.klass);
  }
  for (const auto* section : {&message.answers, &message.authorities, &message.additionals}) {
    for (const auto& record : *section) put_record(out, record);
  }
  return out;
}

util::Expected<DnsMessage, std::string> decode(std::span<const std::uint8_t> packet) {
  // With twelve bytes present the six header reads below cannot fail, which is why their result is
  // discarded.
  if (packet.size() < kHeaderSize) return util::unexpected(std::string("packet shorter than a DNS header"));
  Reader reader(packet);
  DnsMessage message;
  std::uint16_t questions = 0, answers = 0, authorities = 0, additionals = 0;
  (void)(reader.u16(message.id) && reader.u16(message.flags) && reader.u16(questions) && reader.u16(answers) &&
         reader.u16(authorities) && reader.u16(additionals));
  for (std::uint16_t i = 0; i < questions; ++i) {
    Question question;
    if (!reader.name(question.name) || !reader.u16(question.type) || !reader.u16(question.klass)) {
      return util::unexpected(std::string("malformed question"));
    }
    message.questions.push_back(std::move(question));
  }
  if (!read_section(reader, answers, message.answers) || !read_section(reader, authorities, message.authorities) ||
      !read_section(reader, additionals, message.additionals)) {
    return util::unexpected(std::string("malformed resource record"));
  }
  // Bytes after the last counted record are ignored.
  return message;
}

Bytes query_packet(const DnsName& name, std::uint16_t type, bool unicast_response) {
  DnsMessage query;
  query.questions.push_back({name, type, static_cast<std::uint16_t>(kClassIn | (unicast_response ? kClassTopBit : 0))});
  return encode(query);
}

}  // namespace crdt_backend::mdns
