#pragma once

#include <QLabel>

namespace vantrel::app {

// A web link drawn as blue underlined text with a hand pointer; a click
// reports clicked().
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vantrel::app
