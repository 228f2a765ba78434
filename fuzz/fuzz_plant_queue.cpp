// libFuzzer target: arbitrary bytes as the plant link's queue file, as a kill or a damaged disk
// may leave it. Opening must not crash, every record handed out must be one that was whole,
// and once all of them are acknowledged nothing is pending any more.
#include "diskqueue.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string &scratch() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/fuzz-plant-queue-XXXXXX";
        const char *made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &dir = scratch();
    // The first bytes up to a newline, if any, are the acknowledgement file.
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = bytes.find('\n');
    const std::string ack = cut == std::string::npos ? std::string() : bytes.substr(0, cut + 1);
    const std::string body = cut == std::string::npos ? bytes : bytes.substr(cut + 1);
    std::ofstream(dir + "/plant-queue.ack", std::ios::binary | std::ios::trunc) << ack;
    std::ofstream(dir + "/plant-queue.dat", std::ios::binary | std::ios::trunc) << body;

    DiskQueue queue;
    std::string error;
    if (!queue.open(dir, 1 << 20, &error)) return 0;
    const std::uint64_t pending = queue.pendingCount();
    QueuedMessage m;
    std::uint64_t end = 0, count = 0;
    while (queue.next(&m, &end)) {
        if (m.topic.size() > body.size()) std::abort();
        ++count;
    }
    if (count != pending) std::abort();
    if (count > 0) queue.acknowledge(end, true);
    if (queue.pendingCount() != 0) std::abort();
    queue.close();
    return 0;
}
