// Small widgets of our own: the timer control, the binary switch, and the numeric input whose
// precision only formats what it shows.
#pragma once

#include <QAbstractButton>
#include <QDoubleSpinBox>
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

// A double numeric control. The classic precision attribute is a display format: the control
// keeps the value it was given, whatever number of decimals it shows. QDoubleSpinBox rounds
// its value to its decimals, so this one keeps many decimals inside and shows `shown` of them;
// a value read back is the value that was set (a 2-decimal display must not turn 12.345 mm
// into 12.35 mm on the way back to the sensor).
class TkDoubleSpinBox : public QDoubleSpinBox {
  public:
    static constexpr int StoredDecimals = 6;
    explicit TkDoubleSpinBox(QWidget *parent = nullptr) : QDoubleSpinBox(parent) {}
    int shownDecimals() const { return shown_; }
    void setShownDecimals(int decimals);
    // Takes the decimals the form gave as the shown precision and widens the stored one.
    void adoptFormDecimals();
    QString textFromValue(double value) const override;

  private:
    int shown_ = 2;
};
