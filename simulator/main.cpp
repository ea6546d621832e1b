// tavro-simulator: stands in for one or more motion controllers on IPv4 addresses of
// this machine, answering VXCLink.dll's link requests (LinkTransport.h) with the
// platform registers of each controller (Controller.h). Native Linux program; one
// thread runs the socket loop until SIGINT or SIGTERM. Options: Options.h.
#include "Controller.h"
#include "Discovery.h"
#include "LinkTransport.h"
#include "Options.h"
#include "PointRecorder.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  SimulatorOptions options;
  std::vector<std::string> rest;
  std::string error;
  if (!ParseSimulatorOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &rest,
                             &error)) {
    std::fprintf(stderr, "tavro-simulator: %s\n%s", error.c_str(), SIMULATOR_USAGE);
    return 2;
  }
  if (options.help) {
    std::fputs(SIMULATOR_USAGE, stdout);
    std::fputs(DISCOVERY_USAGE, stdout);
    return 0;
  }
  DiscoveryOptions discoveryOptions;
  if (!ParseDiscoveryOptions(&rest, &discoveryOptions, &error)) {
    std::fprintf(stderr, "tavro-simulator: %s\n%s%s", error.c_str(), SIMULATOR_USAGE,
                 DISCOVERY_USAGE);
    return 2;
  }
  if (!rest.empty()) {
    std::fprintf(stderr, "tavro-simulator: unknown argument '%s'\n%s", rest[0].c_str(),
                 SIMULATOR_USAGE);
    return 2;
  }

  PointRecorder recorder;
  if ((!options.recordPath.empty() && !recorder.Open(options.recordPath, &error)) ||
      (!options.readRecordPath.empty() && !recorder.OpenReads(options.readRecordPath, &error))) {
    std::fprintf(stderr, "tavro-simulator: %s\n", error.c_str());
    return 1;
  }

  // One controller and one link transport per configured controller.
  std::vector<std::unique_ptr<Controller>> controllers;
  std::vector<std::unique_ptr<LinkTransport>> transports;
  for (const ControllerConfig& config : options.controllers) {
    controllers.push_back(std::make_unique<Controller>(config, &recorder));
    transports.push_back(std::make_unique<LinkTransport>(*controllers.back()));
    if (!transports.back()->Open(config.ipAddress, LINK_CONTROLLER_PORT, &error)) {
      std::fprintf(stderr, "tavro-simulator: %s\n", error.c_str());
      return 1;
    }
  }

  // Discovery answers for every controller, on its own thread.
  std::unique_ptr<DiscoveryResponder> discovery;
  if (discoveryOptions.enabled) {
    discovery = StartDiscovery(discoveryOptions, options.controllers, &error);
    if (!discovery) {
      std::fprintf(stderr, "tavro-simulator: %s\n", error.c_str());
      return 1;
    }
  }

  InstallSignalHandlers();
  for (const ControllerConfig& config : options.controllers) {
    std::printf("tavro-simulator: %s at %s:%u, file %d, ready %u ms\n", ModelLabel(config.model),
                FormatLinkAddress(config.ipAddress).c_str(), LINK_CONTROLLER_PORT,
                ModelPlatformFile(config.model), config.readyMs);
  }
  std::fflush(stdout);

  // The socket loop: wakes at least every 100 ms to notice a stop request.
  const auto start = std::chrono::steady_clock::now();
  std::vector<pollfd> fds;
  for (const auto& transport : transports) fds.push_back(pollfd{transport->Fd(), POLLIN, 0});
  while (!g_stop) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    const double nowMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) transports[i]->OnReadable(nowMs);
    }
  }
  std::printf("tavro-simulator: stopped\n");
  return 0;
}
