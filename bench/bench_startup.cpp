// Filling a one-page document: the whole vormid-cli fill process, start-up and exit included,
// against the peers filling the same page in a process that is already warm (docxtemplater,
// docx-templates, easy-template-x, carbone; each peer whose packages are installed with npm
// install in bench/<peer>). The contenders take turns, round after round; every output is
// checked: each value in the text, no field left unfilled. vormid-cli waits until the
// document is on disk before it reports it saved; the peers do not wait.
//
//   bench_startup [ROUNDS] [--also NAME=VORMID-CLI]...
//
// --also adds another vormid-cli build (an older one, say) to the turns. Each round runs
// every vormid-cli ten times and asks every peer for ten fills. Printed: the medians over the
// rounds of each one's time per fill (a process's wall and CPU time from the operating
// system), and of each peer's time over vormid-cli's in the same round.

#include "FillDocuments.h"
#include "Median.h"
#include "package/ZipReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kAnchors = 20; // the page's
constexpr int kPerRound = 10;


std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// A peer's warm process: a line "N" asks for N fills, the answer is a line with the
// milliseconds per fill.
class Peer
{
public:
    Peer(std::string name, const std::vector<std::string>& args, fs::path output)
        : name(std::move(name))
        , output(std::move(output))
    {
        int in[2];
        int out[2];
        // Close-on-exec, so that no other child holds the peer's standard input open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv = argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (spawned != 0) {
            close(in[1]);
            close(out[0]);
            m_pid = 0;
            return;
        }
        m_to = fdopen(in[1], "w");
        m_from = fdopen(out[0], "r");
    }
    ~Peer()
    {
        if (m_to)
            fclose(m_to);
        if (m_from)
            fclose(m_from);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Milliseconds per fill of count fills; negative when the peer failed.
    double fill(int count)
    {
        if (!m_to || !m_from || std::fprintf(m_to, "%d\n", count) < 0 || std::fflush(m_to) != 0)
            return -1;
        char line[128];
        return std::fgets(line, sizeof line, m_from) ? std::atof(line) : -1;
    }

    std::string name;
    fs::path output;

private:
    pid_t m_pid = 0;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

// The text of a part without its markup.
std::string textOf(const vormid::package::ZipReader& zip, const char* part)
{
    const vormid::package::ZipEntry* entry = zip.find(part);
    if (!entry)
        return {};
    bool exceeded = false;
    const std::string xml(zip.inflate(*entry, 64u << 20, exceeded).view());
    std::string text;
    bool inTag = false;
    for (const char c : xml) {
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            text += c;
    }
    return text;
}

// Empty when the filled page holds every value and no field is left; else what is wrong.
std::string check(const fs::path& output)
{
    std::string bytes;
    if (FILE* file = std::fopen(output.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    try {
        const vormid::package::ZipReader zip(bytes, 1000);
        const std::string body = textOf(zip, "word/document.xml");
        const std::string header = textOf(zip, "word/header1.xml");
        for (int k = 1; k <= kAnchors; ++k) {
            const std::string v = fieldValue(k);
            bool found = false;
            for (std::size_t at = body.find(v); at != std::string::npos && !found; at = body.find(v, at + 1))
                found = at + v.size() == body.size() || !std::isdigit(static_cast<unsigned char>(body[at + v.size()]));
            if (!found)
                return "no «" + v + "» in the text";
        }
        if (header.find(fieldValue(1)) == std::string::npos || header.find(fieldValue(2)) == std::string::npos)
            return "the header is not filled";
        for (const char* left : {"&lt;q", "{f", "{d."}) {
            if (body.find(left) != std::string::npos || header.find(left) != std::string::npos)
                return std::string("a field left: ") + left;
        }
    } catch (const std::exception& e) {
        return std::string("unreadable: ") + e.what();
    }
    return {};
}

struct Cli
{
    Cli(std::string name, std::string path)
        : name(std::move(name))
        , path(std::move(path))
    {
    }
    std::string name;
    std::string path;
    std::vector<double> wall;   // every run
    std::vector<double> cpu;
    std::vector<double> rounds; // the median wall time of each round
    int failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int rounds = 20;
    std::vector<Cli> clis{Cli("vormid-cli", VORMID_CLI_PATH)};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--also" && i + 1 < argc) {
            const std::string also = argv[++i];
            const std::size_t equals = also.find('=');
            if (equals == std::string::npos) {
                std::fprintf(stderr, "bench_startup: --also NAME=PATH\n");
                return 2;
            }
            clis.emplace_back(also.substr(0, equals), also.substr(equals + 1));
        } else {
            rounds = std::max(1, std::atoi(arg.c_str()));
        }
    }

    const fs::path dir = fs::temp_directory_path() / ("vormid-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // bench_fill's page: 24 paragraphs, 20 anchors once each, the header's two.
    const DocumentShape page{24, 0, kAnchors, 1};
    const fs::path anchors = dir / "page.docx";
    const fs::path tags = dir / "page-tags.docx";
    const fs::path carboneTags = dir / "page-carbone.docx";
    writeDocument(page, FieldSpelling::Anchors, anchors);
    writeDocument(page, FieldSpelling::Tags, tags);
    writeDocument(page, FieldSpelling::CarboneTags, carboneTags);

    std::vector<std::unique_ptr<Peer>> peers;
    const fs::path benchDir = VORMID_BENCH_SOURCE_DIR;
    for (const auto& [name, input] : std::vector<std::pair<std::string, fs::path>>{
             {"docxtemplater", tags}, {"docx-templates", tags}, {"easy-template-x", tags}, {"carbone", carboneTags}}) {
        if (!fs::exists(benchDir / name / "node_modules" / name)) {
            std::printf("%s: not installed (npm install in bench/%s), left out\n", name.c_str(), name.c_str());
            continue;
        }
        const fs::path output = dir / (name + "-out.docx");
        auto peer = std::make_unique<Peer>(
            name, std::vector<std::string>{"node", (benchDir / name / "serve.js").string(), input.string(), output.string(),
                                           std::to_string(kAnchors)},
            output);
        if (peer->fill(3 * kPerRound) < 0) { // warm-up
            std::printf("%s: does not start, left out\n", name.c_str());
            continue;
        }
        peers.push_back(std::move(peer));
    }

    for (Cli& cli : clis) {
        std::vector<std::string> args = {cli.path, "fill", "--overwrite", anchors.string(),
                                         (dir / (cli.name + "-out.docx")).string()};
        for (int k = 1; k <= kAnchors; ++k)
            args.push_back(fieldValue(k));
        runProgram(args); // warm the caches
    }
    std::map<std::string, std::vector<double>> peerTimes;
    std::map<std::string, std::vector<double>> peerRatios; // per round, over the first vormid-cli
    for (int round = 0; round < rounds; ++round) {
        // The peers do not wait for the disk; what they wrote is put there before vormid-cli's
        // turn, so that its own waits for the disk do not include theirs.
        sync();
        for (Cli& cli : clis) {
            std::vector<std::string> args = {cli.path, "fill", "--overwrite", anchors.string(),
                                             (dir / (cli.name + "-out.docx")).string()};
            for (int k = 1; k <= kAnchors; ++k)
                args.push_back(fieldValue(k));
            std::vector<double> wall;
            for (int i = 0; i < kPerRound; ++i) {
                const Run timed = runProgram(args);
                if (timed.status != 0)
                    ++cli.failures;
                wall.push_back(timed.wallMs);
                cli.wall.push_back(timed.wallMs);
                cli.cpu.push_back(timed.cpuMs);
            }
            cli.rounds.push_back(median(wall));
        }
        for (const std::unique_ptr<Peer>& peer : peers) {
            const double ms = peer->fill(kPerRound);
            peerTimes[peer->name].push_back(ms);
            peerRatios[peer->name].push_back(ms / clis.front().rounds.back());
        }
    }

    std::printf("\nOne page, %d anchors; %d rounds of %d fills each. Milliseconds per fill, medians over the rounds.\n",
                kAnchors, rounds, kPerRound);
    std::printf("%-26s %10s %10s %14s  %s\n", "contender", "wall", "CPU", "x vormid-cli", "output");
    int failed = 0;
    for (const Cli& cli : clis) {
        std::string verdict = cli.failures ? std::to_string(cli.failures) + " runs failed" : check(dir / (cli.name + "-out.docx"));
        failed += !verdict.empty();
        std::printf("%-26s %10.2f %10.2f %14.2f  %s\n", (cli.name + " (process)").c_str(), median(cli.wall), median(cli.cpu),
                    median(cli.rounds) / median(clis.front().rounds), verdict.empty() ? "checked" : verdict.c_str());
    }
    for (const std::unique_ptr<Peer>& peer : peers) {
        const std::vector<double>& times = peerTimes[peer->name];
        std::string verdict = std::any_of(times.begin(), times.end(), [](double t) { return t < 0; }) ? "the peer failed"
                                                                                                    : check(peer->output);
        failed += !verdict.empty();
        std::printf("%-26s %10.2f %10s %14.2f  %s\n", (peer->name + " (warm)").c_str(), median(times), "",
                    median(peerRatios[peer->name]), verdict.empty() ? "checked" : verdict.c_str());
    }
    peers.clear();
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
