/*
 * Supplies icons by freedesktop name. themeIcon uses the desktop theme's picture when the theme
 * has the name, and otherwise a DrawnIconEngine that paints a vector picture at whatever size is
 * asked. drawPicture picks the picture by comparing the name against a chain of known names, and
 * an unknown name falls to a plain rounded square. Coordinates are fractions of the square's side,
 * so one set of numbers serves every size. prepareIconTheme settles the theme that themeIcon later
 * searches.
 */
#include "platform/Icons.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vantrel::platform {

namespace {

// Colours of the drawn set.
const QColor kInk(0x2e, 0x34, 0x40);
const QColor kBlue(0x35, 0x84, 0xe4);
const QColor kGreen(0x2e, 0xc2, 0x7e);
const QColor kRed(0xe0, 0x1b, 0x24);
const QColor kOrange(0xf6, 0x93, 0x1b);
const QColor kPaper(0xfa, 0xfa, 0xfa);
const QColor kGrey(0x9a, 0x99, 0x96);

// Draws one picture into a square of side `s`.
void drawPicture(QPainter& p, const QString& name, qreal s) {
    // This is set on the caller's painter; DrawnIconEngine::paint wraps the call in save and
    // restore, so this hint and the pens and brushes set here do not leak out.
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the side but never drops below one pixel. At s = 16 it is 1.33; at s
    // = 8 it would be 0.67 and becomes 1.
    const qreal w = std::max<qreal>(1.0, s / 12.0); // line width
    const QPen ink(kInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Turns fractions for the left, top, right and bottom edges into a rectangle. At s = 32,
    // box(0.2, 0.08, 0.8, 0.92) is x 6.4, y 2.56, width 19.2, height 26.88.
    auto box = [&](qreal l, qreal t, qreal r, qreal b) {
        return QRectF(l * s, t * s, (r - l) * s, (b - t) * s);
    };
    // A seven-point arrow: the tip at y0, the head's wide base at y1, and a shaft to the opposite
    // edge. The down arrow is the up arrow mirrored about the middle row (0.15 and 0.85, 0.55 and
    // 0.45, 0.88 and 0.12).
    auto arrow = [&](bool up, const QColor& colour) {
        QPainterPath path;
        const qreal y0 = up ? 0.15 : 0.85;
        const qreal y1 = up ? 0.55 : 0.45;
        path.moveTo(0.5 * s, y0 * s);
        path.lineTo(0.88 * s, y1 * s);
        path.lineTo(0.64 * s, y1 * s);
        path.lineTo(0.64 * s, (up ? 0.88 : 0.12) * s);
        path.lineTo(0.36 * s, (up ? 0.88 : 0.12) * s);
        path.lineTo(0.36 * s, y1 * s);
        path.lineTo(0.12 * s, y1 * s);
        path.closeSubpath();
        // The outline is a darker shade of the fill at half the line width.
        p.setPen(QPen(colour.darker(130), w / 2));
        p.setBrush(colour);
        p.drawPath(path);
    };
    // Draws a page with four grey text lines. Callers choose the paper colour and may draw over it
    // afterwards, as document-properties does.
    auto document = [&](const QColor& fill) {
        p.setPen(ink);
        p.setBrush(fill);
        p.drawRoundedRect(box(0.2, 0.08, 0.8, 0.92), w, w);
        p.setPen(QPen(kGrey, w / 1.5));
        for (const qreal y : {0.3, 0.45, 0.6, 0.75}) {
            p.drawLine(QPointF(0.32 * s, y * s), QPointF(0.68 * s, y * s));
        }
    };
    // Draws a disc filled with a radial gradient, from a pale centre up and left of the middle out
    // to the rim colour. A paper-coloured hole 0.24 of the side wide sits in the middle.
    auto disc = [&](const QColor& rim) {
        p.setPen(QPen(rim.darker(140), w / 1.5));
        QRadialGradient shine(QPointF(0.4 * s, 0.35 * s), 0.6 * s);
        shine.setColorAt(0, QColor(0xf0, 0xf4, 0xff));
        shine.setColorAt(1, rim);
        p.setBrush(shine);
        p.drawEllipse(box(0.06, 0.06, 0.94, 0.94));
        p.setBrush(kPaper);
        p.drawEllipse(box(0.38, 0.38, 0.62, 0.62));
    };

    // The up arrow turned a quarter about the centre: left or right.
    auto sideArrow = [&](qreal degrees, const QColor& colour) {
        // Rotating about the centre needs the origin moved there first and moved back afterwards.
        // save and restore keep the turn from affecting any later drawing.
        p.save();
        p.translate(s / 2, s / 2);
        p.rotate(degrees);
        p.translate(-s / 2, -s / 2);
        arrow(true, colour);
        p.restore();
    };

    if (name == QLatin1String("go-up")) {
        arrow(true, kBlue);
    } else if (name == QLatin1String("go-down")) {
        arrow(false, kBlue);
    } else if (name == QLatin1String("go-previous")) {
        // With y pointing down, a positive angle turns clockwise, so -90 turns the up arrow to
        // point left.
        sideArrow(-90, kBlue);
    } else if (name == QLatin1String("go-next")) {
        sideArrow(90, kBlue);
    } else if (name == QLatin1String("go-jump")) {
        // A bent arrow: along, then down into the place it goes to.
        p.setPen(QPen(kBlue.darker(120), s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        // The shaft ends at 0.75, under the head drawn next, whose base at 0.62 overlaps it and
        // whose tip reaches 0.9.
        path.moveTo(0.15 * s, 0.3 * s);
        path.lineTo(0.65 * s, 0.3 * s);
        path.lineTo(0.65 * s, 0.75 * s);
        p.drawPath(path);
        QPolygonF head;
        head << QPointF(0.45 * s, 0.62 * s) << QPointF(0.85 * s, 0.62 * s)
             << QPointF(0.65 * s, 0.9 * s);
        p.setPen(QPen(kBlue.darker(130), w / 2));
        p.setBrush(kBlue);
        p.drawPolygon(head);
    } else if (name == QLatin1String("media-seek-forward")) {
        p.setPen(QPen(kInk, w / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kInk);
        // Two triangles 0.4 wide with left edges at 0.1 and 0.5, so the first tip meets the second
        // base at 0.5.
        for (const qreal left : {0.1, 0.5}) {
            QPolygonF triangle;
            triangle << QPointF(left * s, 0.25 * s) << QPointF((left + 0.4) * s, 0.5 * s)
                     << QPointF(left * s, 0.75 * s);
            p.drawPolygon(triangle);
        }
    } else if (name == QLatin1String("emblem-favorite")) {
        // A five-pointed star.
        QPolygonF star;
        // Ten points, 36 degrees apart, alternate between outer radius 0.45 and inner radius 0.19.
        // Point 0 is at -pi/2, the top tip, at 0.53 - 0.45 = 0.08 of the side.
        for (int point = 0; point < 10; ++point) {
            const qreal radius = (point % 2 == 0 ? 0.45 : 0.19) * s;
            const qreal angle = -M_PI / 2 + point * M_PI / 5;
            star << QPointF(0.5 * s + radius * std::cos(angle),
                            0.53 * s + radius * std::sin(angle));
        }
        p.setPen(QPen(kOrange.darker(140), w / 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xf8, 0xe4, 0x5c));
        p.drawPolygon(star);
    } else if (name == QLatin1String("list-add")) {
        p.setPen(QPen(kGreen.darker(120), s / 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.5 * s, 0.2 * s), QPointF(0.5 * s, 0.8 * s));
        p.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.8 * s, 0.5 * s));
    } else if (name == QLatin1String("list-remove") || name == QLatin1String("edit-delete")) {
        p.setPen(QPen(kRed, s / 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.25 * s, 0.25 * s), QPointF(0.75 * s, 0.75 * s));
        p.drawLine(QPointF(0.75 * s, 0.25 * s), QPointF(0.25 * s, 0.75 * s));
    } else if (name == QLatin1String("document-properties")) {
        document(kPaper);
        p.setPen(QPen(kBlue.darker(120), w));
        p.setBrush(kBlue);
        p.drawEllipse(box(0.55, 0.55, 0.95, 0.95));
    } else if (name == QLatin1String("media-optical-burn") ||
               name == QLatin1String("media-optical")) {
        // media-optical gets a grey rim; media-optical-burn gets an orange one.
        disc(name == QLatin1String("media-optical") ? kGrey : kOrange);
    } else if (name == QLatin1String("preferences-system") ||
               name == QLatin1String("emblem-system")) {
        p.setPen(QPen(kInk, w));
        p.setBrush(kGrey);
        QPainterPath gear;
        const QPointF c(0.5 * s, 0.5 * s);
        // Sixteen vertices 22.5 degrees apart alternate between radius 0.46 and 0.34, giving eight
        // teeth. The conditional picks moveTo only for the first point.
        for (int i = 0; i < 16; ++i) {
            const qreal a = i * M_PI / 8;
            const qreal r = (i % 2 == 0 ? 0.46 : 0.34) * s;
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(kPaper);
        p.drawEllipse(c, 0.13 * s, 0.13 * s);
    } else if (name == QLatin1String("preferences-desktop-notification") ||
               name == QLatin1String("alarm-symbolic")) {
        p.setPen(ink);
        p.setBrush(kOrange);
        QPainterPath bell;
        bell.moveTo(0.18 * s, 0.75 * s);
        // Two mirrored cubic curves rise from the bottom corners to the top at 0.5. The clapper
        // disc below starts at 0.76, just under the rim line at 0.75.
        bell.cubicTo(0.3 * s, 0.6 * s, 0.22 * s, 0.15 * s, 0.5 * s, 0.15 * s);
        bell.cubicTo(0.78 * s, 0.15 * s, 0.7 * s, 0.6 * s, 0.82 * s, 0.75 * s);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(box(0.42, 0.76, 0.58, 0.92));
    } else if (name == QLatin1String("applications-utilities")) {
        // Draws a thick handle, then a grey ring. The ring is drawn after the handle, and the
        // handle's end at (0.6, 0.4) lies within the ring's radius of 0.2 around (0.7, 0.3), so
        // the ring covers that end.
        p.setPen(QPen(kInk, s / 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.22 * s, 0.78 * s), QPointF(0.6 * s, 0.4 * s));
        p.setPen(QPen(kGrey.darker(130), w));
        p.setBrush(kGrey);
        p.drawEllipse(box(0.5, 0.1, 0.9, 0.5));
        p.setBrush(kPaper);
        p.drawEllipse(box(0.62, 0.22, 0.78, 0.38));
    } else if (name == QLatin1String("view-pin") || name == QLatin1String("window-pin")) {
        p.setPen(ink);
        p.setBrush(kRed);
        p.drawEllipse(box(0.3, 0.08, 0.7, 0.48));
        p.setPen(QPen(kInk, w * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.5 * s, 0.48 * s), QPointF(0.5 * s, 0.92 * s));
    } else if (name == QLatin1String("edit-rename") || name == QLatin1String("document-edit")) {
        p.setPen(QPen(kInk, w));
        p.setBrush(kOrange);
        QPolygonF pencil;
        pencil << QPointF(0.15 * s, 0.85 * s) << QPointF(0.22 * s, 0.62 * s)
               << QPointF(0.7 * s, 0.14 * s) << QPointF(0.86 * s, 0.3 * s)
               << QPointF(0.38 * s, 0.78 * s);
        p.drawPolygon(pencil);
    } else if (name == QLatin1String("media-playlist-shuffle") ||
               name == QLatin1String("view-refresh")) {
        p.setPen(QPen(kGreen.darker(120), w * 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Two
        // 150-degree arcs starting at 30 and 210 degrees leave gaps from 0 to 30 and from 180 to
        // 210, and a short line is drawn near each gap.
        p.drawArc(box(0.15, 0.15, 0.85, 0.85), 30 * 16, 150 * 16);
        p.drawArc(box(0.15, 0.15, 0.85, 0.85), 210 * 16, 150 * 16);
        p.drawLine(QPointF(0.8 * s, 0.32 * s), QPointF(0.82 * s, 0.12 * s));
        p.drawLine(QPointF(0.2 * s, 0.68 * s), QPointF(0.18 * s, 0.88 * s));
    } else if (name == QLatin1String("format-justify-left")) {
        p.setPen(QPen(kInk, w * 1.2, Qt::SolidLine, Qt::RoundCap));
        int i = 0;
        for (const qreal y : {0.2, 0.4, 0.6, 0.8}) {
            // i++ % 2 alternates long and short lines: 0.85, 0.6, 0.85, 0.6.
            p.drawLine(QPointF(0.15 * s, y * s), QPointF((i++ % 2 ? 0.6 : 0.85) * s, y * s));
        }
    } else if (name == QLatin1String("accessories-text-editor") ||
               name == QLatin1String("text-x-generic")) {
        document(QColor(0xff, 0xf6, 0xb0));
    } else if (name == QLatin1String("document-print")) {
        p.setPen(ink);
        p.setBrush(kPaper);
        // The order matters. The body, drawn second, hides the paper's strip from 0.38 to 0.4, and
        // the output sheet lies over the body from 0.6 to 0.72.
        p.drawRect(box(0.28, 0.1, 0.72, 0.4));
        p.setBrush(kGrey);
        p.drawRoundedRect(box(0.1, 0.38, 0.9, 0.72), w, w);
        p.setBrush(kPaper);
        p.drawRect(box(0.28, 0.6, 0.72, 0.9));
    } else if (name == QLatin1String("document-save")) {
        p.setPen(ink);
        p.setBrush(kBlue);
        p.drawRoundedRect(box(0.12, 0.12, 0.88, 0.88), w, w);
        p.setBrush(kPaper);
        p.drawRect(box(0.28, 0.12, 0.72, 0.4));
        p.drawRect(box(0.24, 0.56, 0.76, 0.88));
    } else if (name == QLatin1String("document-open") || name == QLatin1String("folder")) {
        p.setPen(ink);
        p.setBrush(kOrange.lighter(120));
        QPainterPath folder;
        folder.moveTo(0.08 * s, 0.85 * s);
        folder.lineTo(0.08 * s, 0.2 * s);
        folder.lineTo(0.4 * s, 0.2 * s);
        folder.lineTo(0.48 * s, 0.3 * s);
        folder.lineTo(0.92 * s, 0.3 * s);
        folder.lineTo(0.92 * s, 0.85 * s);
        folder.closeSubpath();
        p.drawPath(folder);
    } else if (name == QLatin1String("media-playback-start")) {
        p.setPen(QPen(kGreen.darker(130), w));
        p.setBrush(kGreen);
        QPolygonF play;
        play << QPointF(0.25 * s, 0.15 * s) << QPointF(0.85 * s, 0.5 * s)
             << QPointF(0.25 * s, 0.85 * s);
        p.drawPolygon(play);
    } else if (name == QLatin1String("media-playback-stop")) {
        p.setPen(QPen(kInk, w));
        p.setBrush(kInk.lighter(150));
        p.drawRoundedRect(box(0.2, 0.2, 0.8, 0.8), w, w);
    } else if (name == QLatin1String("audio-x-generic")) {
        p.setPen(QPen(kInk, w * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(kInk);
        p.drawLine(QPointF(0.68 * s, 0.18 * s), QPointF(0.68 * s, 0.7 * s));
        p.drawLine(QPointF(0.68 * s, 0.18 * s), QPointF(0.88 * s, 0.28 * s));
        p.drawEllipse(box(0.34, 0.6, 0.68, 0.86));
    } else if (name == QLatin1String("emblem-synchronizing") ||
               name == QLatin1String("emblem-default")) {
        p.setPen(QPen(kBlue.darker(120), w));
        p.setBrush(kBlue);
        p.drawEllipse(box(0.1, 0.1, 0.9, 0.9));
        p.setPen(QPen(kPaper, w * 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF tick;
        tick << QPointF(0.3 * s, 0.52 * s) << QPointF(0.45 * s, 0.67 * s)
             << QPointF(0.72 * s, 0.36 * s);
        p.drawPolyline(tick);
    } else if (name == QLatin1String("help-about") || name == QLatin1String("help-browser")) {
        p.setPen(QPen(kBlue.darker(120), w));
        p.setBrush(kBlue);
        p.drawEllipse(box(0.1, 0.1, 0.9, 0.9));
        p.setPen(kPaper);
        QFont font = p.font();
        font.setBold(true);
        // The pixel size is 60 percent of the side, but at least 6. At s = 16 that is 9; at s = 8
        // it would be 4 and becomes 6.
        font.setPixelSize(std::max(6, static_cast<int>(s * 0.6)));
        p.setFont(font);
        p.drawText(box(0, 0, 1, 1), Qt::AlignCenter,
                   name == QLatin1String("help-about") ? QStringLiteral("i") : QStringLiteral("?"));
    } else if (name == QLatin1String("dialog-warning") || name == QLatin1String("dialog-error")) {
        // A warning is a yellow triangle, an error a red disc; both with "!".
        const bool error = name == QLatin1String("dialog-error");
        const QColor fill = error ? QColor(0xC0, 0x1C, 0x28) : QColor(0xF5, 0xC2, 0x11);
        p.setPen(QPen(fill.darker(140), w / 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        if (error) {
            p.drawEllipse(box(0.1, 0.1, 0.9, 0.9));
        } else {
            QPolygonF triangle;
            triangle << QPointF(0.5 * s, 0.1 * s) << QPointF(0.92 * s, 0.88 * s)
                     << QPointF(0.08 * s, 0.88 * s);
            p.drawPolygon(triangle);
        }
        p.setPen(QPen(error ? kPaper : kInk, w * 1.2, Qt::SolidLine, Qt::RoundCap));
        // The bar starts lower in the triangle, at 0.38 against 0.28 in the disc. drawPoint with a
        // round-capped pen leaves a dot as wide as the pen.
        p.drawLine(QPointF(0.5 * s, (error ? 0.28 : 0.38) * s), QPointF(0.5 * s, 0.6 * s));
        p.drawPoint(QPointF(0.5 * s, (error ? 0.72 : 0.75) * s));
    } else {
        // An unknown name still gets a neutral, visible picture.
        p.setPen(ink);
        p.setBrush(kPaper);
        p.drawRoundedRect(box(0.15, 0.15, 0.85, 0.85), w, w);
    }
}

// Draws the picture at whatever size a view asks for, so it stays sharp.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The picture is always square: it takes the shorter side and is centred along the longer
        // one. A 48 by 32 rectangle at (0, 0) draws a 32 square shifted 8 to the right.
        const qreal side = std::min(rect.width(), rect.height());
        painter->save();
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        // Only the disabled mode changes the picture; the other modes and every state draw the
        // same.
        if (mode == QIcon::Disabled) {
            painter->setOpacity(0.35);
        }
        drawPicture(*painter, m_name, side);
        painter->restore();
    }

    // Rendering through paint makes a pixmap match a direct paint, disabled dimming included, on a
    // transparent background.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // A copy needs only the name, since every picture is drawn from it.
    QIconEngine* clone() const override { return new DrawnIconEngine(m_name); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
};

} // namespace

QIcon drawnIcon(const QString& freedesktopName) {
    // QIcon takes ownership of the engine passed to its constructor.
    return QIcon(new DrawnIconEngine(freedesktopName));
}

QIcon themeIcon(const QString& freedesktopName) {
    // hasThemeIcon looks in the current theme, so prepareIconTheme has to run first for its choice
    // to count here.
    if (QIcon::hasThemeIcon(freedesktopName)) {
        return QIcon::fromTheme(freedesktopName);
    }
    return drawnIcon(freedesktopName);
}

void prepareIconTheme() {
    const QString current = QIcon::themeName();
    // A theme that is already set is kept. Only an empty name or the bare hicolor theme leads to a
    // search.
    if (!current.isEmpty() && current != QLatin1String("hicolor")) {
        return;
    }
    // The two themes are tried in this order, and the first one found under any search path wins.
    // When neither is found, the theme name is left as it was.
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("breeze")}) {
        for (const QString& base : QIcon::themeSearchPaths()) {
            if (QDir(base + QLatin1Char('/') + theme).exists()) {
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

} // namespace vantrel::platform
