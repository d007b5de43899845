// A small command-line face of the multicast DNS responder and browser, for
// the interoperability test (mdns_interop_test.py) that runs it inside
// network namespaces beside Avahi.
//
//   mdns_tool announce NAME PORT   announces until SIGTERM, then says goodbye;
//                                  prints "announced <instance>|<host>" once probing is done
//   mdns_tool discover SECONDS     prints each host found as a JSON line
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "crdt_backend/mdns/responder.hpp"
#include "crdt_backend/server_discovery.hpp"
#include "runtime/runtime.hpp"

namespace {

using namespace crdt_backend;

sigset_t stop_signals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  return stop;
}

int announce(runtime::Runtime& runtime, const std::string& name, int port) {
  const sigset_t stop = stop_signals();
  mdns::ServiceDescription service{kCollaborationServiceType, name, static_cast<std::uint16_t>(port), {"path=/"}, {}};
  auto registration = mdns::register_service(runtime.executor(), std::move(service));
  if (!registration) {
    std::cout << "failed " << registration.error() << std::endl;
    return 1;
  }
  while (!(*registration)->announced()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::cout << "announced " << (*registration)->instance_name() << "|" << (*registration)->host_name() << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  registration->reset();  // goodbye
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}

int discover(runtime::Runtime& runtime, int seconds) {
  DiscoveryTimes times{std::chrono::seconds(seconds), std::chrono::seconds(15)};
  auto report = [](const ColabServerDetails& found) {
    nlohmann::ordered_json line{{"name", found.name}, {"ip", found.ip}, {"port", found.port}};
    std::cout << line.dump() << std::endl;
  };
  auto done = boost::asio::co_spawn(runtime.executor(),
                                    discover_collaboration_servers(runtime.executor(), report, times),
                                    boost::asio::use_future);
  done.get();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before the runtime's threads start, so that every thread
  // leaves SIGTERM to the one that waits for it.
  const sigset_t stop = stop_signals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  runtime::Runtime runtime;
  const std::string command = argc > 1 ? argv[1] : "";
  int status = 2;
  if (command == "announce" && argc == 4) status = announce(runtime, argv[2], std::stoi(argv[3]));
  if (command == "discover" && argc == 3) status = discover(runtime, std::stoi(argv[2]));
  if (status == 2) std::cerr << "usage: mdns_tool announce NAME PORT | discover SECONDS\n";
  runtime.shutdown();
  return status;
}
