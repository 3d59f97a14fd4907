// install-runtime [--dry-run]
// Checks the packages the program needs at run time and installs the missing ones with apt,
// through pkexec unless it runs as root. Ends 0 only when every package is there afterwards.
// It runs before Qt is on the machine, so it needs nothing beyond the C++ run time.
//
// Two commands can be replaced through the environment (a test points them at stand-ins):
//   PNX_RUNTIME_QUERY  the package query, called as dpkg-query is (default /usr/bin/dpkg-query)
//   PNX_RUNTIME_APT    stands for "pkexec apt-get", called with "install -y PACKAGE..."
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RuntimePackages.h"

extern char** environ;

namespace {

constexpr const char* kDpkgQuery = "/usr/bin/dpkg-query";
constexpr const char* kAptGet = "/usr/bin/apt-get";
constexpr const char* kPkexec = "/usr/bin/pkexec";

struct Run {
  bool started = false;
  std::string error;
  int exitCode = -1;  // -1: ended by a signal
  std::string out;
};

// Starts argv[0] by the path given (no search of PATH), waits for it, and returns how it
// ended; with `capture` its output is read and its error output dropped, otherwise both go
// where ours go.
Run run(const std::vector<std::string>& args, bool capture) {
  Run r;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    if (pipe(fds) != 0) {
      r.error = std::strerror(errno);
      return r;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(fds[1]);
  if (err != 0) {
    if (capture) close(fds[0]);
    r.error = std::strerror(err);
    return r;
  }
  r.started = true;
  if (capture) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) r.out.append(buf, size_t(n));
    close(fds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string fromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

// The packages of the list that are not installed; false when the query could not tell.
bool missingPackages(std::vector<std::string>& missing) {
  std::vector<std::string> args = {fromEnv("PNX_RUNTIME_QUERY", kDpkgQuery), "-W",
                                   "-f=${Package}\\t${db:Status-Status}\\n"};
  for (std::string_view p : kRuntimePackages) args.emplace_back(p);
  const Run r = run(args, true);
  // dpkg-query ends 1 when it knows nothing of some of the packages.
  if (!r.started || (r.exitCode != 0 && r.exitCode != 1)) {
    std::fprintf(stderr, "パッケージの状態を調べられません（%s: %s）。\n", args[0].c_str(),
                 r.started ? ("終了コード " + std::to_string(r.exitCode)).c_str() : r.error.c_str());
    return false;
  }
  std::set<std::string> installed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos && line.substr(tab + 1) == "installed") installed.insert(line.substr(0, tab));
  }
  missing.clear();
  for (std::string_view p : kRuntimePackages)
    if (!installed.count(std::string(p))) missing.emplace_back(p);
  return true;
}

void list(const char* heading, const std::vector<std::string>& packages) {
  std::printf("%s（%zu 個）:\n", heading, packages.size());
  for (const std::string& p : packages) std::printf("  %s\n", p.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  bool dryRun = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dry-run") {
      dryRun = true;
    } else {
      std::fprintf(stderr, "使い方: install-runtime [--dry-run]\n");
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }

  std::printf("必要なパッケージを確認しています。\n");
  std::vector<std::string> missing;
  if (!missingPackages(missing)) return 1;
  if (missing.empty()) {
    std::printf("必要なパッケージはすべてインストールされています。\n");
    return 0;
  }
  list("不足しているパッケージ", missing);
  const std::string aptLine = "apt-get install -y " + joined(missing);
  if (dryRun) {
    std::printf("次のコマンドでインストールします（--dry-run のため実行しません）:\n  %s\n", aptLine.c_str());
    return 0;
  }

  std::vector<std::string> command;
  if (const char* seam = std::getenv("PNX_RUNTIME_APT"); seam && *seam)
    command = {seam};
  else if (geteuid() == 0)
    command = {kAptGet};
  else
    command = {kPkexec, kAptGet};
  if (access(command[0].c_str(), X_OK) != 0) {
    std::fprintf(stderr,
                 "%s が見つからないため、パッケージをインストールできません。\n"
                 "root で次のコマンドを実行してから、もう一度インストールしてください:\n  %s\n",
                 command[0].c_str(), aptLine.c_str());
    return 3;
  }
  command.push_back("install");
  command.push_back("-y");
  command.insert(command.end(), missing.begin(), missing.end());
  std::printf("パッケージをインストールします: %s\n", joined(command).c_str());
  const Run apt = run(command, false);
  if (!apt.started)
    std::fprintf(stderr, "%s を起動できません（%s）。\n", command[0].c_str(), apt.error.c_str());
  else if (apt.exitCode != 0)
    std::fprintf(stderr, "パッケージのインストールが終了コード %d で終了しました。\n", apt.exitCode);

  if (!missingPackages(missing)) return 1;
  if (!missing.empty()) {
    list("インストールされなかったパッケージ", missing);
    return 1;
  }
  if (!apt.started || apt.exitCode != 0) return 1;
  std::printf("必要なパッケージをインストールしました。\n");
  return 0;
}
