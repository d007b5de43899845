#pragma once
// What the updater's tests share: a folder of their own, packages built with
// Python's tarfile, keys and signatures made by Debian's minisign, and a
// loopback HTTPS server with a certificate only the test trusts.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "../logging/temp_folder.hpp"
#include "util/base64.hpp"

namespace update_tests {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline const fs::path kHere = fs::path(ORVELLE_SOURCE_DIR) / "tests/native/updates";

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command.substr(0, 300));
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string base64_of_file(const fs::path& path) {
  const std::string text = read_text(path);
  return util::base64_encode({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// A minisign key pair without a password.
struct SigningKey {
  fs::path public_file;
  fs::path secret_file;

  static SigningKey generate(const fs::path& folder, const std::string& name) {
    SigningKey key{folder / (name + ".pub"), folder / (name + ".key")};
    run("minisign -G -W -f -p " + quoted(key.public_file) + " -s " + quoted(key.secret_file));
    return key;
  }
  std::string public_base64() const { return base64_of_file(public_file); }

  // The signature file's text, base64-encoded as the feed carries it.
  std::string sign(const fs::path& file, const std::string& trusted_comment, const std::string& extra = "") const {
    const fs::path signature = file.string() + ".minisig";
    run("minisign -S " + extra + " -s " + quoted(secret_file) + " -m " + quoted(file) + " -x " + quoted(signature) +
        " -t " + quoted(trusted_comment));
    return base64_of_file(signature);
  }
};

// A package of the given entries (see make_package.py).
inline void make_package(const fs::path& out, const Json& entries) {
  run("python3 " + quoted(kHere / "make_package.py") + " " + quoted(out) + " " + quoted(entries.dump()));
}

// The HTTPS server of update_server.py on a loopback port, answering from
// routes the test may change at any time.
class UpdateServer {
 public:
  explicit UpdateServer(const fs::path& folder) : folder_(folder) {
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " + quoted(folder / "server.key") + " -out " +
        quoted(certificate()));
    set_routes(Json::object());
    start();
  }
  ~UpdateServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  fs::path certificate() const { return folder_ / "server.pem"; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const fs::path& folder() const { return folder_; }

  void set_routes(const Json& routes) {
    // Written whole, then renamed, so a request never reads half a file.
    write_text(folder_ / "routes.json.new", routes.dump());
    fs::rename(folder_ / "routes.json.new", folder_ / "routes.json");
  }

 private:
  void start() {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::string script = (kHere / "update_server.py").string();
    const std::string cert = certificate().string();
    const std::string key = (folder_ / "server.key").string();
    const std::string routes = (folder_ / "routes.json").string();
    std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                            const_cast<char*>(cert.c_str()), const_cast<char*>(key.c_str()),
                            const_cast<char*>(routes.c_str()), nullptr};
    const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) throw std::runtime_error("could not start the update server");
    FILE* out = ::fdopen(pipe_ends[0], "r");
    if (!out || std::fscanf(out, "%d", &port_) != 1) throw std::runtime_error("the update server did not start");
    std::fclose(out);
  }

  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Every file under a folder with its bytes, to see that a failure changed nothing.
inline std::map<std::string, std::string> folder_contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[fs::relative(entry.path(), folder).string()] = read_text(entry.path());
  }
  return contents;
}

}  // namespace update_tests
