#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace Quorvane {

// The full-width tinted action button under the tables: a large bordered button with an icon
// and a bold title, padded 15 on the bar material.
class FooterButton : public QWidget
{
    Q_OBJECT
public:
    FooterButton(const QString &title, const QString &symbol, const QColor &colour, std::function<void()> action,
                 QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_button;
};

} // namespace Quorvane
