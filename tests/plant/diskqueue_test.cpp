// The on-disk queue: records come back in order after a reopen, a torn record at the end is
// cut off, acknowledged records do not come back, and the bound is kept.
#include "diskqueue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

class DiskQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hx-plant-q-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    static QueuedMessage message(DiskQueue &q, int n) {
        QueuedMessage m;
        m.seq = q.takeSeq();
        m.topic = "hxms/s/recording";
        m.payload = "row " + std::to_string(n);
        m.retain = n % 2;
        return m;
    }
    std::string dir;
    std::string error;
};

TEST_F(DiskQueueTest, RecordsSurviveAReopenInOrderAndAcknowledgedOnesDoNotComeBack) {
    {
        DiskQueue q;
        ASSERT_TRUE(q.open(dir, 1 << 20, &error)) << error;
        for (int i = 1; i <= 10; ++i)
            ASSERT_TRUE(q.append(message(q, i)));
        QueuedMessage m;
        std::uint64_t end = 0;
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(q.next(&m, &end));
        q.acknowledge(end, true);
        EXPECT_EQ(q.pendingCount(), 6u);
        // No close: the object is dropped as a kill would leave the files.
        q.sync();
    }
    DiskQueue q;
    ASSERT_TRUE(q.open(dir, 1 << 20, &error));
    EXPECT_EQ(q.pendingCount(), 6u);
    QueuedMessage m;
    std::uint64_t end = 0;
    for (int i = 5; i <= 10; ++i) {
        ASSERT_TRUE(q.next(&m, &end));
        EXPECT_EQ(m.payload, "row " + std::to_string(i));
        EXPECT_EQ(m.seq, static_cast<std::uint64_t>(i));
        EXPECT_EQ(m.retain, i % 2 == 1);
        EXPECT_EQ(m.topic, "hxms/s/recording");
    }
    EXPECT_FALSE(q.next(&m, &end));
    // Sequence numbers go on where they stopped.
    EXPECT_EQ(q.takeSeq(), 11u);
    q.acknowledge(end, true);
    EXPECT_EQ(q.pendingCount(), 0u);
    EXPECT_EQ(q.bytes(), 0u); // all delivered: the file starts anew
    q.close();
    DiskQueue again;
    ASSERT_TRUE(again.open(dir, 1 << 20, &error));
    EXPECT_EQ(again.pendingCount(), 0u);
    EXPECT_EQ(again.takeSeq(), 12u);
}

TEST_F(DiskQueueTest, ATornOrDamagedTailIsCutOffAndTheRestKept) {
    {
        DiskQueue q;
        ASSERT_TRUE(q.open(dir, 1 << 20, &error));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(q.append(message(q, i)));
    }
    const std::string data = dir + "/plant-queue.dat";
    struct stat st {};
    stat(data.c_str(), &st);
    // Half a record, as a kill in the middle of a write leaves it.
    ASSERT_EQ(truncate(data.c_str(), st.st_size - 5), 0);
    {
        DiskQueue q;
        ASSERT_TRUE(q.open(dir, 1 << 20, &error));
        EXPECT_EQ(q.pendingCount(), 2u);
        ASSERT_TRUE(q.append(message(q, 4)));
    }
    // A flipped byte in the last record's body.
    stat(data.c_str(), &st);
    {
        std::fstream f(data, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(st.st_size - 1);
        f.put('X');
    }
    DiskQueue q;
    ASSERT_TRUE(q.open(dir, 1 << 20, &error));
    EXPECT_EQ(q.pendingCount(), 2u);
    QueuedMessage m;
    std::uint64_t end = 0;
    ASSERT_TRUE(q.next(&m, &end));
    EXPECT_EQ(m.payload, "row 1");
    ASSERT_TRUE(q.next(&m, &end));
    EXPECT_EQ(m.payload, "row 2");
    EXPECT_FALSE(q.next(&m, &end));
}

TEST_F(DiskQueueTest, TheBoundRefusesNewRecordsUntilDeliveredOnesMakeRoom) {
    DiskQueue q;
    ASSERT_TRUE(q.open(dir, 4096, &error));
    int stored = 0;
    while (q.append(message(q, stored + 1)))
        ++stored;
    ASSERT_GT(stored, 10);
    EXPECT_LE(q.bytes(), 4096u);
    // Deliver half: the head is dropped and there is room again, order kept.
    QueuedMessage m;
    std::uint64_t end = 0;
    for (int i = 0; i < stored / 2; ++i)
        ASSERT_TRUE(q.next(&m, &end));
    q.acknowledge(end, true);
    ASSERT_TRUE(q.append(message(q, 1000)));
    EXPECT_LE(q.bytes(), 4096u);
    q.close();
    DiskQueue again;
    ASSERT_TRUE(again.open(dir, 4096, &error));
    ASSERT_TRUE(again.next(&m, &end));
    EXPECT_EQ(m.payload, "row " + std::to_string(stored / 2 + 1));
    std::string last;
    while (again.next(&m, &end))
        last = m.payload;
    EXPECT_EQ(last, "row 1000");
}

} // namespace
