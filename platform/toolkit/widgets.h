// Small widgets of our own that forms name by class: the timer control and the binary switch.
#pragma once

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

// An invisible control that ticks at an interval given in seconds. Like the classic timer
// control it ticks whether or not its panel is shown.
class TkTimer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double interval READ interval WRITE setInterval)
    Q_PROPERTY(bool timerEnabled READ timerEnabled WRITE setTimerEnabled)
  public:
    explicit TkTimer(QWidget *parent = nullptr);
    double interval() const { return interval_; }
    void setInterval(double seconds);
    bool timerEnabled() const { return enabled_; }
    void setTimerEnabled(bool on);

  signals:
    void tick();

  private:
    void restart();
    QTimer timer_;
    double interval_ = 1.0;
    bool enabled_ = true;
};

// A two-state slide switch (binary switch); checked = on.
class TkSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TkSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *) override;
};
