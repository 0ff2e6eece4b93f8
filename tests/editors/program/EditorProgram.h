// The geometry editors in the real program: the steps every editor test
// takes (open an editor on a world's geometry, OK, save, read the saved
// world with the scene library's own reader) over the program driver.
#pragma once

#include <Inventor/SoDB.h>
#include <Inventor/SoFullPath.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include "tests/support/ProgramDriver.h"

#include <unistd.h>

#include <memory>

namespace editorprogram {

using namespace qbprogram;

// Red as a lit face shows it, in light or in shade.
inline bool isLitRed(QRgb c) { return qRed(c) > 70 && qRed(c) > 3 * qGreen(c) && qRed(c) > 3 * qBlue(c); }
// The editors' unpainted faces: a lit grey.
inline bool isGrey(QRgb c)
{
    return qRed(c) > 60 && qRed(c) < 215 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8;
}
// The markers of points that are not selected.
inline bool isMarker(QRgb c) { return qRed(c) > 170 && qGreen(c) > 170 && qBlue(c) < 70; }

// A saved world as the scene library's own reader reads it: no root when
// it cannot.
class CoinReading {
public:
    explicit CoinReading(const QString &path)
    {
        SoInput in;
        if (in.openFile(path.toLocal8Bit().constData()))
            root = SoDB::readAll(&in);
        if (root)
            root->ref();
    }
    ~CoinReading()
    {
        if (root)
            root->unref();
    }
    CoinReading(const CoinReading &) = delete;
    CoinReading &operator=(const CoinReading &) = delete;
    // The first node of a type, searched through node fields too.
    template <class Node>
    Node *first() const
    {
        if (!root)
            return nullptr;
        SoSearchAction search;
        search.setType(Node::getClassTypeId());
        search.apply(root);
        SoNode *tail = search.getPath() ? static_cast<SoFullPath *>(search.getPath())->getTail() : nullptr;
        return tail && tail->isOfType(Node::getClassTypeId()) ? static_cast<Node *>(tail) : nullptr;
    }
    SoSeparator *root = nullptr;
};

// The processor time a process has had so far, user and system, in
// seconds; -1 when /proc cannot tell.
inline double cpuSecondsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis, which may hold
    // blanks itself: state is the first, utime the 12th, stime the 13th.
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

class EditorProgram : public Program {
protected:
    // The open editor, left alone for ten seconds, adds next to nothing to
    // what the program used without it (`before`, from openEditorOn): the
    // program's own clock ticks are not the editor's.
    void expectEditorIdle(double before)
    {
        const double open = idleCpuShare(10);
        ASSERT_TRUE(before >= 0 && open >= 0) << "the program's processor time cannot be read";
        EXPECT_LT(open - before, 0.05) << "left alone, the open editor used " << open * 100
                                       << " % of a core, the program before it " << before * 100 << " %";
    }
    // The share of one core the program used while left alone for
    // `seconds`: its own processor time over that span, which a busy
    // machine does not inflate (-1 when it cannot be read).
    double idleCpuShare(int seconds)
    {
        const double before = cpuSecondsOf(p.processId());
        QThread::sleep(unsigned(seconds));
        const double after = cpuSecondsOf(p.processId());
        return before < 0 || after < 0 ? -1 : (after - before) / seconds;
    }

    // Starts the program on a world written from `text`, waits until its
    // panes show the world's red, and opens the editor of the last item the
    // tree shows (the world's geometry) with Enter. The main window and the
    // editor's window, 0 for either that did not show.
    // With `idleBefore`, the share of a core the program used, left alone
    // for five seconds once its main window had settled, before the editor
    // opened (see idleCpuShare).
    std::pair<unsigned long, unsigned long> openEditorOn(const QString &world, double *idleBefore = nullptr)
    {
        if (!start(world))
            return {0, 0};
        const unsigned long main = mainShowing(isRed);
        if (main && idleBefore && windowSettled(main))
            *idleBefore = idleCpuShare(5);
        if (!main || !focusWindow(main))
            return {main, 0};
        editorBefore = windows();
        typeKeys(0, {XK_End, XK_Return});
        return {main, newWindow(editorBefore)};
    }
    // TRUE once the editor opened by openEditorOn has closed.
    bool editorClosed() const { return windows().size() == editorBefore.size(); }

    // Saves with Ctrl+S once the main window has the keyboard, and waits for
    // the world file to change.
    bool save(unsigned long main, const QString &world)
    {
        QFile f(world);
        f.open(QIODevice::ReadOnly);
        const QByteArray before = f.readAll();
        f.close();
        if (!focusWindow(main))
            return false;
        typeKeys(XK_Control_L, {XK_s});
        return waitFor([&] {
            QFile g(world);
            return g.open(QIODevice::ReadOnly) && g.readAll() != before;
        });
    }
    // OK in the editor's window at `ok`, Ctrl+S in the main window, and the
    // program's end.
    void okSaveAndQuit(unsigned long main, unsigned long sheet, QPoint ok, const QString &world)
    {
        ASSERT_TRUE(clickAndWait(sheet, ok, [&] { return editorClosed(); })) << "OK did not close";
        ASSERT_TRUE(save(main, world)) << "nothing was saved";
        closeCleanly();
    }
    // OK, Save and the program's end as okSaveAndQuit, then the saved world
    // as the scene library reads it: its first `Node` (null, after a
    // failure, when any step failed).
    template <class Node>
    Node *okSaveQuitAndRead(unsigned long main, unsigned long sheet, QPoint ok, const QString &world)
    {
        okSaveAndQuit(main, sheet, ok, world);
        if (HasFatalFailure())
            return nullptr;
        saved = std::make_unique<CoinReading>(world);
        EXPECT_TRUE(saved->root) << "the scene library cannot read the saved world";
        return saved->first<Node>();
    }

    std::vector<unsigned long> editorBefore;
    std::unique_ptr<CoinReading> saved;
};

}  // namespace editorprogram
