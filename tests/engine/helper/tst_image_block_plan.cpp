// Which shared-memory block each page image goes into: a block handed back is drawn into again
// by an image of its size class, a block the program holds never is, when every block that
// could go is out the image gets one of its own, and no more than the limit waits unused.

#include "engine/helper/image_block_plan.h"

#include <QTest>

namespace {

// Widened to qint64 before the shift, so that products such as 100 * kMiB are computed in 64 bits.
constexpr qint64 kMiB = qint64(1) << 20;
using Kind = ImageBlockPlan::Choice::Kind;

// One step of a case: an image of `bytes` lent (and the choice expected), or a block handed back
// (and whether it was lent out, and the free blocks that go with it: `dropped`).
struct Step {
    // Op decides which fields count. Lend uses bytes, kind, block and dropped; HandBack uses
    // block, dropped and handedBack.
    enum class Op { Lend, HandBack } op = Op::Lend;
    qint64 bytes = 0;
    Kind kind = Kind::OwnBlock;
    quint64 block = 0;
    QList<quint64> dropped;
    bool handedBack = false;
};

// Expects a new block under the given number. The numbers in the cases count up from 1 and are not
// used again after a block is dropped, so `block` also checks the numbering.
Step make(qint64 bytes, quint64 block, QList<quint64> dropped = {})
{
    return Step{Step::Op::Lend, bytes, Kind::Make, block, std::move(dropped), false};
}

Step reuse(qint64 bytes, quint64 block)
{
    return Step{Step::Op::Lend, bytes, Kind::Reuse, block, {}, false};
}

// An image outside the pool is expected to carry block number 0 and to push nothing out.
Step own(qint64 bytes)
{
    return Step{Step::Op::Lend, bytes, Kind::OwnBlock, 0, {}, false};
}

Step handBack(quint64 block, QList<quint64> dropped = {})
{
    return Step{Step::Op::HandBack, 0, Kind::OwnBlock, block, std::move(dropped), true};
}

// Expects handBack to give no value at all, which is different from an empty list: that one means
// the block was lent and nothing had to go.
Step handBackNotLent(quint64 block)
{
    return Step{Step::Op::HandBack, 0, Kind::OwnBlock, block, {}, false};
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Reuse:
        return "reuse";
    case Kind::Make:
        return "make";
    case Kind::OwnBlock:
        return "own block";
    }
    return "?";
}

}  // namespace

// QTest keeps the columns of a data row in QVariant, which needs these types declared. The macro
// has to stand outside any namespace, so the unnamed one is closed first.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(ImageBlockPlan::Limits)

class TestImageBlockPlan : public QObject {
    Q_OBJECT

private slots:
    void sizeClasses_data();
    void sizeClasses();
    void blocksAreLentAndHandedBack_data();
    void blocksAreLentAndHandedBack();
};

void TestImageBlockPlan::sizeClasses_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("sizeClass");
    QTest::newRow("a power of two") << 4 * kMiB << 4 * kMiB;
    // Between two powers of two there are four steps: after 4 MiB come 5, 6, 7 and then 8 MiB.
    QTest::newRow("just above it: the next quarter step") << 4 * kMiB + 1 << 5 * kMiB;
    QTest::newRow("a step itself") << 6 * kMiB << 6 * kMiB;
    QTest::newRow("just above the last step: the next power") << 7 * kMiB + 1 << 8 * kMiB;
    // A page on the screen and the same page a few pixels larger share a block.
    QTest::newRow("1600 x 1000 pixels") << qint64(1600) * 1000 * 4 << 7 * kMiB;
    // 1600 x 1000 x 4 is 6,400,000 bytes and 1650 x 1020 x 4 is 6,732,000. Both lie between 6 MiB
    // (6,291,456) and 7 MiB (7,340,032), so both round up to 7 MiB.
    QTest::newRow("1650 x 1020 pixels") << qint64(1650) * 1020 * 4 << 7 * kMiB;
    // 15,465,468 bytes are more than 14 MiB, the last quarter step, so the class is the next
    // power.
    QTest::newRow("a preview at 2.78 px/pt") << qint64(1653) * 2339 * 4 << 16 * kMiB;
    QTest::newRow("few bytes") << qint64(3) << qint64(3);
    QTest::newRow("none") << qint64(0) << qint64(0);
}

void TestImageBlockPlan::sizeClasses()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, sizeClass);
    QCOMPARE(ImageBlockPlan::sizeClass(bytes), sizeClass);
    // A class smaller than the image would let the drawing run past the end of its block.
    QVERIFY(sizeClass >= bytes);
    // At most a fifth of a block goes unused.
    QVERIFY(sizeClass - bytes <= sizeClass / 5);
}

void TestImageBlockPlan::blocksAreLentAndHandedBack_data()
{
    QTest::addColumn<ImageBlockPlan::Limits>("limits");
    QTest::addColumn<QList<Step>>("steps");
    // The four limits are the bytes of all pooled blocks, the bytes of the free ones, the number
    // of blocks, and the smallest image that gets a pooled block. Each set below tightens one
    // concern and leaves the others roomy.
    const ImageBlockPlan::Limits roomy{100 * kMiB, 100 * kMiB, 8, kMiB};
    const ImageBlockPlan::Limits twoBlocks{100 * kMiB, 100 * kMiB, 2, kMiB};
    const ImageBlockPlan::Limits twentyMiB{20 * kMiB, 20 * kMiB, 8, kMiB};
    const ImageBlockPlan::Limits tenMiBFree{100 * kMiB, 10 * kMiB, 8, kMiB};

    QTest::newRow("a block handed back is drawn into again by an image of its class")
        << roomy << QList<Step>{make(4 * kMiB, 1), handBack(1), reuse(4 * kMiB - 4096, 1)};
    QTest::newRow("a block held is never drawn into")
        << roomy
        << QList<Step>{make(4 * kMiB, 1), make(4 * kMiB, 2), handBack(2), reuse(4 * kMiB, 2), make(4 * kMiB, 3)};
    // Block 1 stays free while the larger image gets block 2, and the last step shows that it was
    // kept for its own class.
    QTest::newRow("an image of another class gets a block of its own size")
        << roomy << QList<Step>{make(4 * kMiB, 1), handBack(1), make(8 * kMiB, 2), reuse(4 * kMiB, 1)};
    QTest::newRow("of two blocks handed back, the one handed back last")
        << roomy << QList<Step>{make(4 * kMiB, 1), make(4 * kMiB, 2),  handBack(2),
                                handBack(1),       reuse(4 * kMiB, 1), reuse(4 * kMiB, 2)};
    QTest::newRow("every block out: a block of its own, until one is handed back")
        << twoBlocks << QList<Step>{make(4 * kMiB, 1), make(4 * kMiB, 2), own(4 * kMiB),
                                    own(8 * kMiB),     handBack(1),       reuse(4 * kMiB, 1)};
    // 8 + 8 MiB are out, so 5 more would make 21 of 20 and are refused, while 4 more reach the
    // limit exactly and are allowed. The refused image used up no number: the next block is 3.
    QTest::newRow("every block out by bytes: a block of its own")
        << twentyMiB << QList<Step>{make(8 * kMiB, 1), make(8 * kMiB, 2), own(5 * kMiB), make(4 * kMiB, 3)};
    QTest::newRow("no number left: a free block of another class makes way")
        << twoBlocks
        << QList<Step>{make(4 * kMiB, 1), make(8 * kMiB, 2), handBack(1), make(6 * kMiB, 3, {1}), own(4 * kMiB)};
    // 6 + 6 + 5 = 17 MiB are in the pool, and 7 more would be 24. Dropping block 1, handed back
    // first, leaves 11 + 7 = 18, which is enough, so block 3 survives and is reused.
    QTest::newRow("no bytes left: free blocks make way, those handed back longest ago first")
        << twentyMiB << QList<Step>{make(6 * kMiB, 1), make(6 * kMiB, 2),      make(5 * kMiB, 3), handBack(1),
                                    handBack(3),       make(7 * kMiB, 4, {1}), reuse(5 * kMiB, 3)};
    // Even without block 3 the held blocks leave 16 + 5 = 21 MiB, over the limit of 20. Dropping
    // it would gain nothing, so it must still be there for the last step.
    QTest::newRow("free blocks do not make way when held ones leave no room anyway")
        << twentyMiB << QList<Step>{make(8 * kMiB, 1), make(8 * kMiB, 2), make(4 * kMiB, 3),
                                    handBack(3),       own(5 * kMiB),     reuse(4 * kMiB, 3)};
    QTest::newRow("small images get a block of their own")
        << roomy << QList<Step>{own(kMiB - 1), own(100 * 150 * 4), make(kMiB, 1)};
    QTest::newRow("an image larger than the whole pool gets a block of its own")
        << twentyMiB << QList<Step>{own(21 * kMiB), make(16 * kMiB, 1)};
    // Had the second handing back listed block 1 as free again, the last two steps would both get
    // block 1 and two images would share it. Number 0 is tried because images outside the pool
    // carry it.
    QTest::newRow("a block handed back twice, or never lent, changes nothing")
        << roomy << QList<Step>{make(4 * kMiB, 1),  handBack(1),        handBackNotLent(1), handBackNotLent(7),
                                handBackNotLent(0), reuse(4 * kMiB, 1), make(4 * kMiB, 2)};
    // Three free blocks of 4 MiB would be 12 of 10 allowed, so handing back the third drops block
    // 1 and leaves 8. The other two are then lent again, latest first, and the new block is number
    // 4, not 1.
    QTest::newRow("no more than the free limit waits: the block handed back longest ago goes")
        << tenMiBFree << QList<Step>{make(4 * kMiB, 1), make(4 * kMiB, 2), make(4 * kMiB, 3),  handBack(1),
                                     handBack(2),       handBack(3, {1}),  reuse(4 * kMiB, 3), reuse(4 * kMiB, 2),
                                     make(4 * kMiB, 4), handBackNotLent(1)};
    // The block is dropped by its own return: handBack succeeds and names block 1 itself among
    // those to let go of.
    QTest::newRow("a block larger than the free limit goes as it comes back")
        << ImageBlockPlan::Limits{100 * kMiB, 2 * kMiB, 8, kMiB}
        << QList<Step>{make(4 * kMiB, 1), handBack(1, {1}), make(4 * kMiB, 2)};
    QTest::newRow("a block that made way is not handed back")
        << twoBlocks << QList<Step>{make(4 * kMiB, 1),      make(8 * kMiB, 2),  handBack(1),
                                    make(6 * kMiB, 3, {1}), handBackNotLent(1), own(4 * kMiB)};
}

// One plan lives through all steps of a case, so each expectation depends on the steps before it.
// The first failing check leaves the function, and `where` tells the step, counted from 1.
void TestImageBlockPlan::blocksAreLentAndHandedBack()
{
    QFETCH(ImageBlockPlan::Limits, limits);
    QFETCH(QList<Step>, steps);
    ImageBlockPlan plan(limits);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const QByteArray where = "step " + QByteArray::number(i + 1);
        if (step.op == Step::Op::HandBack) {
            const std::optional<std::vector<quint64>> dropped = plan.handBack(step.block);
            QVERIFY2(dropped.has_value() == step.handedBack, where);
            if (dropped)
                QCOMPARE(QList<quint64>(dropped->begin(), dropped->end()), step.dropped);
            // Checked after refused returns too, since those must not disturb the count of free
            // bytes either.
            QVERIFY(plan.freeBytes() <= limits.freeBytes);
            continue;
        }
        const ImageBlockPlan::Choice choice = plan.lend(step.bytes);
        QVERIFY2(choice.kind == step.kind, where + ": " + kindName(choice.kind) + ", not " + kindName(step.kind));
        QVERIFY2(choice.block == step.block, where + ": block " + QByteArray::number(choice.block));
        QCOMPARE(QList<quint64>(choice.dropped.begin(), choice.dropped.end()), step.dropped);
        // The choice gives the rounded size for every kind, including images that stay outside the
        // pool.
        QCOMPARE(choice.bytes, ImageBlockPlan::sizeClass(step.bytes));
        // The pool never goes beyond its limits.
        QVERIFY(plan.blockCount() <= limits.blockCount);
        QVERIFY(plan.totalBytes() <= limits.totalBytes);
    }
}

QTEST_GUILESS_MAIN(TestImageBlockPlan)
#include "tst_image_block_plan.moc"
