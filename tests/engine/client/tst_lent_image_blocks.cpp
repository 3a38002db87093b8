// The blocks of the helper's image pool the program holds images in: a block goes back once
// its image is gone, once, and only to the helper that lent it; a helper that lends a block the
// program still holds an image in is caught.

#include "engine/client/lent_image_blocks.h"

#include <QTest>

namespace {

// One step: an image of `block` came (and whether it was taken), an image went, a new helper
// took over, or the blocks to hand back were taken (and which).
struct Step {
    enum class Op { Lend, Release, ReleaseOfHelperBefore, NewHelper, HandBack } op;
    quint64 block = 0;
    bool taken = true;
    QList<quint64> handedBack;
};

Step lend(quint64 block, bool taken = true)
{
    return {Step::Op::Lend, block, taken, {}};
}
Step release(quint64 block)
{
    return {Step::Op::Release, block, true, {}};
}
Step releaseOfHelperBefore(quint64 block)
{
    return {Step::Op::ReleaseOfHelperBefore, block, true, {}};
}
Step newHelper()
{
    return {Step::Op::NewHelper, 0, true, {}};
}
Step handBack(QList<quint64> blocks)
{
    return {Step::Op::HandBack, 0, true, std::move(blocks)};
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestLentImageBlocks : public QObject {
    Q_OBJECT

private slots:
    void blocksGoBackToTheHelperThatLentThem_data();
    void blocksGoBackToTheHelperThatLentThem();
};

void TestLentImageBlocks::blocksGoBackToTheHelperThatLentThem_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("an image gone: its block goes back, once")
        << QList<Step>{lend(1), lend(2), release(2), handBack({2}), handBack({}), release(2), handBack({})};
    QTest::newRow("released twice before it is handed back: once")
        << QList<Step>{lend(1), release(1), release(1), handBack({1})};
    QTest::newRow("a block handed back may be lent again") << QList<Step>{lend(1), release(1), handBack({1}), lend(1)};
    QTest::newRow("a block still held is not lent again") << QList<Step>{lend(1), lend(1, false)};
    QTest::newRow("nor one released but not handed back yet")
        << QList<Step>{lend(1), release(1), lend(1, false), handBack({1}), lend(1)};
    QTest::newRow("a block of its own never goes back") << QList<Step>{lend(0), lend(0), release(0), handBack({})};
    QTest::newRow("a block never lent does not go back") << QList<Step>{lend(1), release(5), handBack({})};
    // The next helper's block 1 may hold an image shown: it must not be drawn into.
    QTest::newRow("a block of the helper before is not handed to the next")
        << QList<Step>{lend(1), newHelper(), lend(1), releaseOfHelperBefore(1), handBack({}), lend(1, false)};
    QTest::newRow("nor one released before the helper ended and not handed back yet")
        << QList<Step>{lend(1), lend(2), release(1), newHelper(), lend(2), handBack({}), release(2), handBack({2})};
}

void TestLentImageBlocks::blocksGoBackToTheHelperThatLentThem()
{
    QFETCH(QList<Step>, steps);
    LentImageBlocks blocks;
    quint64 helperBefore = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const QByteArray where = "step " + QByteArray::number(i + 1);
        switch (step.op) {
        case Step::Op::Lend:
            QVERIFY2(blocks.lend(step.block) == step.taken, where);
            break;
        case Step::Op::Release:
            blocks.released(blocks.helper(), step.block);
            break;
        case Step::Op::ReleaseOfHelperBefore:
            blocks.released(helperBefore, step.block);
            break;
        case Step::Op::NewHelper:
            helperBefore = blocks.helper();
            blocks.helperChanged();
            QVERIFY2(blocks.helper() != helperBefore, where);
            break;
        case Step::Op::HandBack: {
            QCOMPARE(blocks.hasHandBacks(), !step.handedBack.isEmpty());
            const std::vector<quint64> handed = blocks.takeHandBacks();
            QCOMPARE(QList<quint64>(handed.begin(), handed.end()), step.handedBack);
            break;
        }
        }
    }
}

QTEST_GUILESS_MAIN(TestLentImageBlocks)
#include "tst_lent_image_blocks.moc"
