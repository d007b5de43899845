/*
 * Performs the updater's HTTPS requests as blocking libcurl transfers on the calling thread. Both
 * entry points fill an Exchange with their own body receiver, have make_easy attach it to a handle
 * and then call perform, during which libcurl calls back into on_header, on_write and on_progress.
 * The Exchange carries what the headers said to the receiver, and the receiver's reason for
 * stopping back to perform. A transfer can also be ended from another thread through the stop flag
 * in the settings.
 */
#include "updates/https_transfer.hpp"

#include <charconv>
#include <memory>
#include <string_view>

#include <curl/curl.h>

namespace updates {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
// Bounds the whole feed request. A package download has no such total limit, as a large file on a
// slow line may rightly take longer; only the stall rule below ends it.
constexpr long kFeedTimeoutSeconds = 60;
// A transfer slower than one byte a second for a minute has stalled.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr long kMaxRedirects = 5;

void global_init_once() {
  // A function-local static, so the initialisation runs once even when several threads get here
  // together.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Ties curl_easy_cleanup to the owning pointer, so early returns release the handle as well.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// What the callbacks of one transfer share.
struct Exchange {
  const TransferSettings* settings = nullptr;
  std::string reason;                   // of the last status line
  std::optional<uint64_t> announced;    // Content-Length of the last answer
  std::optional<TransferError> failure;  // set by a callback that stopped the transfer
  std::function<bool(std::span<const uint8_t>)> on_body;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Header lines arrive with their line ending, so CR and LF are cut here along with blanks.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Header names have no fixed case: "Content-Length" and "content-length" must both match. Only
// ASCII letters are folded, independent of the locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Accepts digits only, so "", "+5" and "12a" give nothing. A number beyond 64 bits, such as
// 18446744073709551616, makes from_chars report an error and gives nothing too.
std::optional<uint64_t> plain_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Each answer (a redirect's too) begins with its status line: what was
// learnt of an earlier one is forgotten then.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    exchange->announced.reset();
    exchange->reason.clear();
    // "HTTP/1.1 404 Not Found": the reason follows the second space.
    auto first = line.find(' ');
    // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, and the text from 13 on is the
    // reason. A line without a second space leaves the reason empty, and status_text then falls
    // back on its own table.
    auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second != std::string_view::npos) exchange->reason = std::string(trim(line.substr(second + 1)));
    return size * count;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && equals_ignoring_case(trim(line.substr(0, colon)), "content-length"))
    exchange->announced = plain_decimal(trim(line.substr(colon + 1)));
  // libcurl takes any count other than the one it passed in as a failure, so ignored headers are
  // reported as consumed too.
  return size * count;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t length = size * count;
  // Returning 0 for a chunk with data makes libcurl stop with a write error. The receiver has
  // recorded the real reason in failure by then.
  return exchange->on_body({reinterpret_cast<const uint8_t*>(data), length}) ? length : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(user);
  const auto* stop = exchange->settings->stop;
  // A value other than zero aborts the transfer. No failure is recorded here, so a stop reaches
  // the caller as a Request error with curl's text. Settings without a stop flag never abort.
  return stop && stop->load() ? 1 : 0;
}

// Common reason phrases, for answers whose status line carries none (HTTP/2).
std::string_view canonical_reason(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

// Gives "404 Not Found", or the bare number when neither the server nor the table has a phrase.
std::string status_text(long status, const std::string& reason) {
  std::string text = std::to_string(status);
  const std::string_view phrase = reason.empty() ? canonical_reason(status) : std::string_view(reason);
  if (!phrase.empty()) text += " " + std::string(phrase);
  return text;
}

// Sets what both kinds of request share. libcurl copies the strings but keeps the pointers to the
// exchange and the error buffer, so both must outlive the handle; the callers declare them before
// it for that reason. Returns an empty pointer when no handle could be made.
Easy make_easy(const TransferSettings& settings, const std::string& url, Exchange& exchange, char* error_buffer) {
  global_init_once();
  Easy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  // The option above covers the first address; this one covers the redirects, so a redirect to
  // plain http fails.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to carry the host's name; the option above checks only
  // its chain.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, settings.ca_file->c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, settings.user_agent.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
  // Progress calls are off by default. Without this line on_progress would never run and the stop
  // flag would have no effect.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &exchange);
  return easy;
}

TransferError request_error(CURLcode code, const char* error_buffer) {
  // The callers zero the buffer, so an empty first byte means curl left no detail and the general
  // text for the code is used.
  std::string text = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  return {TransferError::Kind::Request, std::move(text)};
}

long response_status(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Runs the transfer; a failure a callback recorded wins over curl's own code.
util::Expected<long, TransferError> perform(CURL* easy, Exchange& exchange, const char* error_buffer) {
  const CURLcode code = curl_easy_perform(easy);
  // Must come before the code check: a receiver that stopped the transfer also leaves a curl write
  // error, which would hide the actual reason.
  if (exchange.failure) return util::unexpected(std::move(*exchange.failure));
  if (code != CURLE_OK) return util::unexpected(request_error(code, error_buffer));
  return response_status(easy);
}

}  // namespace

util::Expected<FeedAnswer, TransferError> fetch_feed(const TransferSettings& settings, const std::string& url,
                                                      size_t max_bytes) {
  Exchange exchange;
  exchange.settings = &settings;
  FeedAnswer answer;
  exchange.on_body = [&](std::span<const uint8_t> chunk) {
    // Checked before appending, so the body never grows past the limit. With a limit of 100 and 90
    // bytes held, a chunk of 10 fits and one of 11 is refused.
    if (answer.body.size() + chunk.size() > max_bytes) {
      exchange.failure = TransferError{TransferError::Kind::Refused, "the updater response is too large"};
      return false;
    }
    answer.body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  };
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy easy = make_easy(settings, url, exchange, error_buffer);
  if (!easy) return util::unexpected(TransferError{TransferError::Kind::Request, "could not start an HTTP client"});
  curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, kFeedTimeoutSeconds);
  auto status = perform(easy.get(), exchange, error_buffer);
  if (!status) return util::unexpected(std::move(status.error()));
  answer.status = *status;
  return answer;
}

util::Expected<std::monostate, TransferError> download(const TransferSettings& settings, const std::string& url,
                                                        const OnStart& on_start, const OnChunk& on_chunk) {
  Exchange exchange;
  exchange.settings = &settings;
  // The receiver is defined before the handle exists, so it reaches the handle through this
  // variable, which must be set before perform starts.
  CURL* current = nullptr;
  // Tells whether on_start has been called; the length the server stated is exchange.announced.
  bool announced = false;
  // The status is known before the first body byte: a failing answer's body
  // never reaches the receiver.
  exchange.on_body = [&](std::span<const uint8_t> chunk) {
    if (!announced) {
      const long status = response_status(current);
      if (status < 200 || status > 299) {
        exchange.failure = TransferError{TransferError::Kind::Status,
                                         "Download request failed with status: " + status_text(status, exchange.reason),
                                         status};
        return false;
      }
      // Later chunks skip the status check, and on_start runs once, ahead of the first on_chunk.
      announced = true;
      on_start(exchange.announced);
    }
    if (on_chunk(chunk)) return true;
    exchange.failure = TransferError{TransferError::Kind::Refused, "the download was refused"};
    return false;
  };
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy easy = make_easy(settings, url, exchange, error_buffer);
  if (!easy) return util::unexpected(TransferError{TransferError::Kind::Request, "could not start an HTTP client"});
  current = easy.get();
  auto status = perform(easy.get(), exchange, error_buffer);
  if (!status) return util::unexpected(std::move(status.error()));
  // A failing answer without a body never reaches the receiver, so its status has to be checked
  // again here.
  if (*status < 200 || *status > 299) {
    return util::unexpected(TransferError{
        TransferError::Kind::Status, "Download request failed with status: " + status_text(*status, exchange.reason),
        *status});
  }
  // An empty body still starts the download.
  if (!announced) on_start(exchange.announced);
  return std::monostate{};
}

}  // namespace updates

