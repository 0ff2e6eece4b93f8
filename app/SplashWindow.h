// The splash picture shown while the program starts.
#pragma once

#include <QPixmap>
#include <QWidget>

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static void EnableSplash(bool enable);
    // Shows the splash (when enabled and none is shown) over parent; picture
    // 277 below 9 bits per pixel, else 105. It closes after a second.
    static void ShowSplash(QWidget *parent, int bitsPerPixel);
    // A key or mouse press while the splash is up closes it and is swallowed.
    static bool FilterMessage(QEvent *event);
    static SplashWindow *current();

    ~SplashWindow() override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    explicit SplashWindow(QWidget *parent, const QPixmap &picture);
    void closeSplash();
    QPixmap m_picture;
};
