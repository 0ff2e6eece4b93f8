// The kit document: a world's scene, its threaded load and its save with the
// world-file header. The file is opened on a worker thread; the scene
// library is only touched on the main thread, where the parse runs in slices
// from the child frame's tick, rewriting the text as it reads it. A closed
// world's scene is released in slices on the main thread as well.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QStringList>

#include "core/MwReader.h"
#include "platform/DocManager.h"

class SoGroup;
class SoNode;

// One load: the worker opens the file (its text is rewritten as the parse
// reads it, never held whole). The state is the only hand-over between the
// document and the worker thread: the worker's last step and the document's
// abandon are each one compare-exchange, so exactly one side frees an
// abandoned job.
struct SoMfcReadJob {
    enum State { Idle = 0, Reading = 1, Done = 2, Failed = 3, Abandoned = 4 };
    std::atomic<int> state{Idle};
    std::string path;
    // The parsed scene (referenced); set on the main thread while the state
    // is Done. A Done job without a scene still has its parse to run.
    SoNode *scene = nullptr;
    MwWorldSourcePtr source;                // written by the worker before Done
    std::unique_ptr<MwWorldParse> parse;    // main thread only
    std::string failure;                    // why the read failed, when it knows; set before Failed
    SoMfcReadJob() { ++live; }
    ~SoMfcReadJob();
    SoMfcReadJob(const SoMfcReadJob &) = delete;
    SoMfcReadJob &operator=(const SoMfcReadJob &) = delete;
    // Jobs not yet freed, over the whole program.
    static std::atomic<int> live;
};

class SoMfcDoc : public Document {
    Q_OBJECT
public:
    SoMfcDoc();
    ~SoMfcDoc() override;

    bool OnNewDocument() override;
    // Starts the load and returns at once (TRUE).
    bool OnOpenDocument(const QString &path) override;
    // Writes the header and every child of the root; FALSE when the file
    // cannot be opened.
    virtual bool OnSaveDocument(const QString &path);

    virtual void SetScene(SoNode *node);
    virtual void SetRoot(SoNode *node);
    SoNode *GetScene() const { return m_scene; }
    SoGroup *GetRoot() const { return m_root; }

    SoMfcReadJob *readJob() const { return m_job; }
    int readState() const { return m_job ? m_job->state.load() : SoMfcReadJob::Idle; }
    // A finished load's scene is waiting for the document.
    bool loadReady() const;
    // Lets go of a load under way: a job still with its worker becomes
    // abandoned (the worker frees it), any other is freed here.
    void AbandonLoad();
    // Runs the main-thread part of the load for about budgetMs: the import
    // filter, then slices of the parse. A failure moves the job to Failed.
    void ContinueLoad(double budgetMs);
    // The tick has taken a failed load: the job goes back to Idle.
    void TakeFailedLoad();
    // What the failed read itself said went wrong (empty when it said nothing).
    QString readFailure() const { return m_readFailure; }
    // The one box of a failed open: the reader's own words when they name
    // the file, else the file's name and what the read said.
    static QString FailedOpenMessage(const QString &path, const QStringList &reported);
    // Frees a Done job and returns its scene (referenced once, the caller
    // takes that reference); nullptr when no scene is ready.
    SoNode *TakeLoadedScene();

    // The five header lines of a saved world, each ended by CR LF.
    static const char *HeaderText();

    // Loads under way in all documents (the read-progress display).
    static int activeLoads();

    // Releases a closed world's scene in slices on the main thread. The
    // scene's own reference is dropped; nodes that something outside the
    // world still holds stay alive.
    static void ReleaseScene(SoNode *scene);
    // Queues other work of a closed world's release, run in slices like a
    // scene's: `step(budgetMs)` until it returns TRUE, before the releases
    // queued after it begin.
    static void ReleaseInSlices(std::function<bool(double budgetMs)> step);
    // Queues `work` to run in one go once the releases queued before it, and
    // those queued after it meanwhile, have ended.
    static void ReleaseLast(std::function<void()> work);
    // Where set, runs after each slice of a scene's release.
    static void (*afterSceneSlice)();
    static bool ReleasePending();
    // Runs every pending release to its end (program exit, tests).
    static void FinishReleases();
    // CylinderSensor nodes of released worlds, kept until the program ends.
    static int keptNodeCount();

protected:
    // The document is going: from here until its scene's release ends, the
    // small blocks its views and tree free are merged as they are freed.
    static void BeginTeardown();
    static void ReaderThread(SoMfcReadJob *job);
    void endLoad();

    SoMfcReadJob *m_job = nullptr;
    SoNode *m_scene = nullptr;
    SoGroup *m_root = nullptr;
    bool m_loadCounted = false;
    QString m_readFailure;
};
