/*
 * Reads another show file and answers it as JSON under "showFile", from a path the page gives or
 * from one the user picks. Both commands end in read_show_for_merge, which hands the parsing to a
 * blocking executor and waits for it. A picked file first passes through local_path_of, since the
 * picker may return a URL instead of a path. An error from either step becomes a command failure
 * with its text.
 */
#include "commands/merge_commands.hpp"

#include "app/await_callback.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "runtime/blocking.hpp"
#include "shw_file/read_shw_file.hpp"

namespace commands {
namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

// The whole file is read, decoded and lifted off the scheduler's threads.
boost::asio::awaitable<CommandResult> read_show_for_merge(const app::AppHandle& app, std::filesystem::path path) {
  // By reference: g++ 12 destroys what a blocking lambda owns twice.
  auto read = [&path] {
    auto show = shw_file::parse_shw_file_internal(path);
    if (!show) return util::Expected<Json, std::string>(util::unexpected(std::move(show.error())));
    Json answer = Json::object();
    answer["showFile"] = file_struct::json_io::write_value(*show);
    return util::Expected<Json, std::string>(std::move(answer));
  };
  // Without a blocking executor the read runs on app.executor instead.
  auto executor = app.blocking ? app.blocking : app.executor;
  // In an optional: the runtime needs a result it can make empty.
  auto answer = co_await runtime::run_blocking(executor, [&read] { return std::optional(read()); });
  if (!*answer) co_return command_failure(std::move(answer->error()));
  co_return std::move(**answer);
}

// A picked file may come back as a file URL; any other URL names no file here.
util::Expected<std::string, std::string> local_path_of(const std::string& chosen) {
  // A plain path is returned untouched, so a "%20" in its name is not decoded.
  if (chosen.find("://") == std::string::npos) return chosen;
  if (chosen.rfind(kFileUrlPrefix, 0) != 0) return util::unexpected(std::string("Invalid file URL"));
  std::string rest = chosen.substr(kFileUrlPrefix.size());
  if (!rest.empty() && rest.front() != '/') {
    const auto slash = rest.find('/');
    if (rest.substr(0, slash) != "localhost" || slash == std::string::npos)
      return util::unexpected(std::string("Invalid file URL"));
    rest = rest.substr(slash);
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // A percent sign without two hex digits after it is kept as it stands, as in "50%.shw".
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

}  // namespace

boost::asio::awaitable<CommandResult> parse_shw_file_from_path(CommandCall call) {
  co_return co_await read_show_for_merge(*call.app, call.args.text("path"));
}

boost::asio::awaitable<CommandResult> prepare_merge_shw_file(CommandCall call) {
  const app::AppHandle& app = *call.app;
  app::FileDialog dialog{"", {{"Orvelle Show File", {"shw"}}}, std::nullopt, std::nullopt, call.window_label};
  auto chosen = co_await app::await_callback<std::optional<std::string>>(
      [&app, &dialog](auto done) { app.desktop->pick_file(std::move(dialog), std::move(done)); });
  if (!chosen) co_return Json(nullptr);
  auto path = local_path_of(*chosen);
  if (!path) co_return command_failure(std::move(path.error()));
  co_return co_await read_show_for_merge(app, *path);
}

}  // namespace commands
