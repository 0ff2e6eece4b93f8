// The base of the key framer's small modeless editors of one key value: the
// position, orientation, scalar and colour editors. Each shows the value of
// its interpolator's current key and writes every change the user makes at
// once into the key and into value_changed, so the animated node follows.
// The key framer's view creates one (Create), hands it the interpolator and
// calls Refresh when the current key changes; the Hide button asks the view
// to close it (hideRequested).
#pragma once

#include <Inventor/SoType.h>

#include <QDialog>

#include <functional>

class MwInterpolator;
class QBoxLayout;
class QLineEdit;
class QSlider;
class SoField;
class SoNode;

class KeyValueEditorDlg : public QDialog {
    Q_OBJECT
public:
    // The number names the editor's template; it becomes the objectName.
    explicit KeyValueEditorDlg(int templateNumber, QWidget *parent = nullptr);
    ~KeyValueEditorDlg() override;

    // The window initialisation; false when it fails.
    bool Create();
    // Keeps and references the new interpolator, shows its current key and
    // lets go of the previous one. A node of another type is refused.
    void SetInterpolator(SoNode *interpolator);
    MwInterpolator *GetInterpolator() const { return m_interpolator; }
    // ShowKeyValue when an interpolator is held.
    virtual void Refresh();
    // Loads the current key's value into the controls; writes nothing.
    virtual void ShowKeyValue() {}
    // The range message for an edit's text, and the nearer bound into it.
    virtual void ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax);
    // Follows key changes made elsewhere (the time line): when the
    // interpolator's change flags say so, the current key is sent and shown.
    void PollChanges();
    // The Hide button.
    void OnHide();
    bool ready() const { return m_ready; }

    SoField *field = nullptr;   // the animated single-value field
    int rangeMin = 0;
    int rangeMax = 0;

    // Enter and Escape leave the editor open.
    void accept() override {}
    void reject() override {}

signals:
    void hideRequested();

protected:
    virtual bool OnInitDialog() = 0;
    virtual SoType interpolatorType() const = 0;
    virtual MwInterpolator *newInterpolator() const = 0;
    // Before the view is asked to close the editor.
    virtual void OnHiding() {}
    // Whether the current key has a key value.
    bool hasCurrentValue() const;
    // The controls of the value take input only while there is a current
    // key to write (the time line's frame may be no key of this field).
    virtual void enableValueControls(bool on) {}
    void showKeyState() { enableValueControls(hasCurrentValue()); }
    // After a key value was written: value_changed takes the current key's value.
    void sendCurrentValue();
    // After the editor wrote the current key: the value is sent, and the
    // change is not read back into the controls (that would rewrite the
    // text being typed).
    void keyValueWritten();
    // True while a write is allowed: ready, an interpolator, not loading.
    bool canWrite() const { return m_ready && m_interpolator && !m_loading; }
    // The name of the animated field in its node ("" without one).
    QString fieldName() const;
    // Puts text into an edit without running its change handler.
    static void setQuietly(QLineEdit *edit, const QString &text);
    // A track bar's range and position (without running its handler), line
    // 1, page 10, a tick every 10.
    static void setUpTrackBar(QSlider *slider, int minimum, int maximum, int position);
    // The "Adjust axis values" track bar with its id under its label at the
    // end of layout; onMove takes each new position.
    QSlider *addAxisTrackBar(QBoxLayout *layout, int id, const std::function<void(int)> &onMove);
    // The Reset (10320) and Hide (10330) buttons in a row at the end of layout.
    void addResetHide(QBoxLayout *layout, const std::function<void()> &onReset);
    // A typed number (its first 15 characters): below lo or above hi,
    // ReportOutOfRange puts the bound in. The number the text then holds.
    float typedNumber(QLineEdit *edit, QString text, double lo, double hi);
    // The range message with the bounds at one decimal, the violated bound
    // into the edit (without running its handler) and into text.
    void reportRange(QLineEdit *edit, QString &text, float lo, float hi, bool aboveMax);

    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Set while key values are loaded into the controls.
    class Loading {
    public:
        explicit Loading(KeyValueEditorDlg *d) : m_d(d), m_was(d->m_loading) { d->m_loading = true; }
        ~Loading() { m_d->m_loading = m_was; }
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;

    private:
        KeyValueEditorDlg *m_d;
        bool m_was;
    };

    bool m_ready = false;
    bool m_loading = false;
    MwInterpolator *m_interpolator = nullptr;
};
