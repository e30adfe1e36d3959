/*
 * Draws PlotData as a PNG or SVG picture with Qt's painter. drawPlot checks the file name and
 * makes sure a QGuiApplication exists, using the offscreen platform when none is set. It sizes the
 * picture with pictureHeight and lets Painter draw the title, the wrapped settings line and the
 * stacked panels. Painter::panel stores the current plot rectangle in plot_, and xAt, yAt, the
 * grids, curves and legend placement all read it, so they work only inside a panel call. A PNG is
 * reduced to a 64-colour indexed image by withPalette before it is saved.
 */
#include "plot_draw.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace velk::host {

namespace {

// Sizes chosen for a README column and a printed page: 960 pixels wide,
// text no smaller than 12 pixels, lines 2 pixels, colours that stay apart in
// grey (the second channel is also dashed).
constexpr int kWidth = 960;
// The full height per panel including its margins, which leaves a plot area of 440 - 74 - 62 = 304
// pixels.
constexpr int kPanelHeight = 440;
// kLine is the pitch of subtitle rows. Every subtitle line after the first pushes the panels down
// by 19 pixels.
constexpr double kLeft = 84, kRight = 28, kTop = 74, kBottom = 62, kGap = 46, kLine = 19;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kFrame(0x50, 0x50, 0x50);
const QColor kGrid(0xc8, 0xc8, 0xc8);
const QColor kMinorGrid(0xe8, 0xe8, 0xe8);
const QColor kLeftColour(0x1f, 0x4e, 0x9c);
const QColor kRightColour(0xd0, 0x55, 0x1a);
const QColor kMarker(0x70, 0x70, 0x70);

// Used so that ".PNG" and ".Svg" are accepted as well.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The size is set in pixels and truncated to an integer, so text has the same size in a PNG as in
// an SVG at 96 dpi.
QFont font(double pixels, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(static_cast<int>(pixels));
  f.setBold(bold);
  return f;
}

// Uses the fewest decimals, up to four, that show the step exactly: a step of 0.25 needs two,
// since 2.5 is not whole but 25 is. Values within a millionth of a step of zero become 0, so that
// "-0.00" is never printed.
QString tickText(double v, double step) {
  if (std::fabs(v) < step * 1e-6) v = 0;
  int decimals = 0;
  while (decimals < 4 &&
         std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  return QString::number(v, 'f', decimals);
}

// 1500 gives "1.5k" and 20000 gives "20k"; below 1000 up to four significant digits are shown.
QString frequencyTick(double hz) {
  if (hz >= 1000) return QString::number(hz / 1000, 'g', 3) + QStringLiteral("k");
  return QString::number(hz, 'g', 4);
}

// The settings line, wrapped at spaces into as many lines as it needs (at
// most four; a longer one is cut short with an ellipsis).
QStringList subtitleLines(const PlotData& d) {
  // Must measure with the same 13-pixel font that draw uses, or the wrapping will not fit.
  const QFontMetricsF fm(font(13));
  const double width = kWidth - kLeft - kRight;
  QStringList lines;
  QString line;
  // Break after the separators between settings, not inside one.
  QStringList items;
  QString text = QString::fromStdString(d.subtitle);
  // For "a, b · c" the items are "a,", "b" and "· c": a comma stays with its item, and a " · "
  // separator starts the next item. at = end + 1 steps over the space that follows.
  for (qsizetype at = 0; at < text.size();) {
    qsizetype comma = text.indexOf(QStringLiteral(", "), at), dot = text.indexOf(QStringLiteral(" · "), at);
    if (comma < 0) comma = text.size();
    if (dot < 0) dot = text.size();
    const qsizetype end = std::min(comma + 1, dot);  // keep the comma with its item
    items.push_back(text.mid(at, end - at).trimmed());
    at = end + 1;
  }
  // Packs items greedily. An item wider than the width still gets its own line and is not broken.
  for (const QString& word : items) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  lines.push_back(line);
  // The fourth line gets " …" appended and is then elided to the width, so a cut always shows.
  if (lines.size() > 4) {
    lines = lines.mid(0, 4);
    lines[3] = fm.elidedText(lines[3] + QStringLiteral(" …"), Qt::ElideRight, width);
  }
  return lines;
}

class Painter {
 public:
  Painter(QPainter& p, const PlotData& d) : p_(p), d_(d) {}

  // Only the last panel gets x labels and the x title, because the panels share one x axis.
  void draw(double height) {
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.fillRect(QRectF(0, 0, kWidth, height), Qt::white);
    p_.setPen(kInk);
    p_.setFont(font(18, true));
    p_.drawText(QRectF(kLeft, 10, kWidth - kLeft - kRight, 26), Qt::AlignLeft | Qt::AlignVCenter,
                QString::fromStdString(d_.title));
    p_.setFont(font(13));
    p_.setPen(kFrame);
    const QStringList sub = subtitleLines(d_);
    for (int i = 0; i < sub.size(); ++i)
      p_.drawText(QRectF(kLeft, 38 + kLine * i, kWidth - kLeft - kRight, kLine), Qt::AlignLeft | Qt::AlignVCenter,
                  sub[i]);
    // Must grow with the same subtitle line count that pictureHeight uses, or the last panel would
    // run off the picture.
    double top = kTop + kLine * static_cast<double>(sub.size() - 1);
    for (size_t i = 0; i < d_.panels.size(); ++i) {
      const bool last = i + 1 == d_.panels.size();
      const double h = kPanelHeight - kTop - kBottom;
      panel(d_.panels[i], QRectF(kLeft, top, kWidth - kLeft - kRight, h), last);
      // The next panel starts 304 + 46 = 350 pixels lower.
      top += h + kGap;
    }
  }

 private:
  // The log scale needs x_min and x_max above zero. With 20..20000 Hz, 632 Hz lands at the middle,
  // because log(31.6) / log(1000) is about 0.5.
  double xAt(double x) const {
    if (d_.log_x) return plot_.left() + plot_.width() * std::log(x / d_.x_min) / std::log(d_.x_max / d_.x_min);
    return plot_.left() + plot_.width() * (x - d_.x_min) / (d_.x_max - d_.x_min);
  }
  // Screen y grows downward, so the value is measured up from the bottom edge.
  double yAt(const PlotPanel& p, double y) const {
    return plot_.bottom() - plot_.height() * (y - p.y_min) / (p.y_max - p.y_min);
  }

  void line(const QColor& c, double width, double x0, double y0, double x1, double y1) {
    p_.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    p_.drawLine(QPointF(x0, y0), QPointF(x1, y1));
  }

  void xGrid(bool labels) {
    p_.setFont(font(13));
    const QFontMetricsF fm(font(13));
    if (d_.log_x) {
      // Walks multiples 1..9 of each decade from 10 up, with 0.1% slack at the ends. Nothing below
      // 10 gets a line; 1, 2 and 5 get the darker line and a label.
      for (double decade = 10; decade < d_.x_max * 10; decade *= 10)
        for (int m = 1; m <= 9; ++m) {
          const double f = decade * m;
          if (f < d_.x_min * 0.999 || f > d_.x_max * 1.001) continue;
          const bool labelled = m == 1 || m == 2 || m == 5;
          line(labelled ? kGrid : kMinorGrid, 1, xAt(f), plot_.top(), xAt(f), plot_.bottom());
          if (labels && labelled) {
            p_.setPen(kInk);
            p_.drawText(QRectF(xAt(f) - 30, plot_.bottom() + 4, 60, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                        frequencyTick(f));
          }
        }
      return;
    }
    const double span = d_.x_max - d_.x_min;
    // Rounds span / 8 up to 1, 2, 2.5, 5 or 10 times a power of ten. For a 0.3 s span: 0.0375 with
    // unit 0.01 becomes 0.05, giving lines at every 0.05.
    double step = span / 8;
    const double unit = std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
      if (m * unit >= step) {
        step = m * unit;
        break;
      }
    // Starts at the first multiple of the step at or above x_min. The tolerance lets x_max itself
    // get a line despite rounding.
    for (double x = std::ceil(d_.x_min / step) * step; x <= d_.x_max + step * 1e-6; x += step) {
      line(kGrid, 1, xAt(x), plot_.top(), xAt(x), plot_.bottom());
      if (labels) {
        p_.setPen(kInk);
        p_.drawText(QRectF(xAt(x) - 40, plot_.bottom() + 4, 80, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                    tickText(x, step));
      }
    }
  }

  void yGrid(const PlotPanel& p) {
    const QFontMetricsF fm(font(13));
    p_.setFont(font(13));
    // Lines start at y_min itself, not at a multiple of the step. The zero line is darker only
    // when the range goes below zero.
    for (double y = p.y_min; y <= p.y_max + p.y_step * 1e-6; y += p.y_step) {
      const bool zero = std::fabs(y) < p.y_step * 1e-6 && p.y_min < 0;
      line(zero ? kFrame : kGrid, 1, plot_.left(), yAt(p, y), plot_.right(), yAt(p, y));
      p_.setPen(kInk);
      p_.drawText(QRectF(plot_.left() - 66, yAt(p, y) - fm.height() / 2, 60, fm.height()),
                  Qt::AlignRight | Qt::AlignVCenter, tickText(y, p.y_step));
    }
  }

  void curve(const PlotPanel& p, const PlotCurve& c, const QPen& pen) {
    QPainterPath path;
    bool open = false;
    // Far outside values are held just beyond the frame, so that steep
    // slopes leave the picture instead of being cut off mid-air.
    const double lo = p.y_min - (p.y_max - p.y_min) * 0.05, hi = p.y_max + (p.y_max - p.y_min) * 0.05;
    // A non-finite value, or an x at or below zero on a log axis, ends the current stroke, so the
    // curve shows a gap there instead of a bridge.
    for (size_t i = 0; i < d_.x.size() && i < c.y.size(); ++i) {
      if (!std::isfinite(c.y[i]) || (d_.log_x && d_.x[i] <= 0)) {
        open = false;
        continue;
      }
      const QPointF pt(xAt(d_.x[i]), yAt(p, std::clamp(c.y[i], lo, hi)));
      if (open)
        path.lineTo(pt);
      else
        path.moveTo(pt);
      open = true;
    }
    p_.save();
    // The clip is one pixel larger than the frame, so the clamped ends at 5% outside still leave
    // through the frame line.
    p_.setClipRect(plot_.adjusted(-1, -1, 1, 1));
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.drawPath(path);
    p_.restore();
  }

  // Curves agree when each pair of values is within 1/10000 of the y range and both are finite or
  // both are not. Only the length of the shorter curve is compared.
  static bool agree(const PlotPanel& p, const PlotCurve& a, const PlotCurve& b) {
    const double tolerance = (p.y_max - p.y_min) * 1e-4;
    for (size_t i = 0; i < a.y.size() && i < b.y.size(); ++i) {
      const double x = a.y[i], y = b.y[i];
      if (std::isfinite(x) != std::isfinite(y)) return false;
      if (std::isfinite(x) && std::fabs(x - y) > tolerance) return false;
    }
    return true;
  }

  // Says so in the legend when a curve has nothing within the frame.
  static QString unseen(const PlotPanel& p, const PlotCurve& c) {
    // " (silent)" needs a "db" unit and every finite value at or below -200. A curve with no
    // finite values at all also reports silent, whatever its unit.
    bool silent = true, below = true;
    for (double v : c.y) {
      if (!std::isfinite(v)) continue;
      silent = silent && p.csv_unit == "db" && v <= -200;
      below = below && v < p.y_min;
    }
    if (silent) return QStringLiteral(" (silent)");
    if (below) return QStringLiteral(" (below the scale)");
    return {};
  }

  // The width is the longest label plus 56 pixels for the line sample (8..40), the gap and the
  // padding. It starts in the top-right corner, 10 pixels in.
  QRectF legendBox(const std::vector<std::pair<QString, QPen>>& entries) const {
    const QFontMetricsF fm(font(13));
    double w = 0;
    for (const auto& e : entries) w = std::max(w, fm.horizontalAdvance(e.first));
    const double row = fm.height() + 4, bw = w + 56, bh = row * static_cast<double>(entries.size()) + 10;
    return QRectF(plot_.right() - bw - 10, plot_.top() + 10, bw, bh);
  }

  // The legend goes into the corner where it hides the fewest curve points.
  QRectF placeLegend(const PlotPanel& p, QRectF box) const {
    // Tries top-right, bottom-right, top-left, then bottom-left, counting unclamped curve points
    // inside the box grown by 4 pixels. Only a strictly smaller count replaces the earlier corner,
    // so ties keep top-right.
    const double dx = plot_.width() - box.width() - 20, dy = plot_.height() - box.height() - 20;
    QRectF best = box;
    long fewest = -1;
    for (QPointF shift : {QPointF(0, 0), QPointF(0, dy), QPointF(-dx, 0), QPointF(-dx, dy)}) {
      const QRectF at = box.translated(shift).adjusted(-4, -4, 4, 4);
      long hidden = 0;
      for (const PlotCurve& c : p.curves)
        for (size_t i = 0; i < d_.x.size() && i < c.y.size(); ++i)
          if (std::isfinite(c.y[i]) && at.contains(QPointF(xAt(d_.x[i]), yAt(p, c.y[i])))) ++hidden;
      if (fewest < 0 || hidden < fewest) fewest = hidden, best = box.translated(shift);
    }
    return best;
  }

  void legend(const std::vector<std::pair<QString, QPen>>& entries, const QRectF& box) {
    const QFontMetricsF fm(font(13));
    const double row = fm.height() + 4;
    p_.setPen(QPen(kGrid, 1));
    // Alpha 235 lets a covered curve show faintly through the legend.
    p_.setBrush(QColor(255, 255, 255, 235));
    p_.drawRect(box);
    p_.setFont(font(13));
    double y = box.top() + 5 + row / 2;
    for (const auto& e : entries) {
      p_.setPen(e.second);
      p_.drawLine(QPointF(box.left() + 8, y), QPointF(box.left() + 40, y));
      p_.setPen(kInk);
      p_.drawText(QRectF(box.left() + 48, y - row / 2, box.width() - 52, row), Qt::AlignLeft | Qt::AlignVCenter,
                  e.first);
      y += row;
    }
  }

  void panel(const PlotPanel& p, const QRectF& area, bool x_labels) {
    // Must come first: every helper below places things through plot_.
    plot_ = area;
    QPen left(kLeftColour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen right(kRightColour, 2.2, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    right.setDashPattern({4, 2.5});
    std::vector<std::pair<QString, QPen>> entries;
    // Two matching channels become one entry drawn once in the solid pen, so a dashed line never
    // sits over an identical solid one.
    const bool one = p.curves.size() == 2 && agree(p, p.curves[0], p.curves[1]);
    if (one)
      entries.push_back({QStringLiteral("left = right"), left});
    else
      for (size_t i = 0; i < p.curves.size(); ++i)
        entries.push_back({QString::fromStdString(p.curves[i].name) + unseen(p, p.curves[i]), i == 0 ? left : right});
    const QRectF legend_box = placeLegend(p, legendBox(entries));

    // The drawing order is grids, markers, curves, frame, then legend, so curves cover the grid
    // and the legend covers the curves.
    xGrid(x_labels);
    yGrid(p);
    p_.setFont(font(13));
    const QFontMetricsF fm(font(13));
    for (const PlotMarker& m : d_.markers) {
      if (m.x < d_.x_min || m.x > d_.x_max) continue;
      p_.setPen(QPen(kMarker, 1.5, Qt::DashLine));
      p_.drawLine(QPointF(xAt(m.x), plot_.top()), QPointF(xAt(m.x), plot_.bottom()));
      const QString label = QString::fromStdString(m.label);
      QRectF box(xAt(m.x) + 5, plot_.top() + 4, fm.horizontalAdvance(label) + 2, fm.height());
      if (box.right() > plot_.right() - 2) box.moveRight(xAt(m.x) - 5);  // no room right of the line
      // A label that would overlap the legend is moved just below it.
      if (box.intersects(legend_box)) box.moveTop(legend_box.bottom() + 4);
      p_.setPen(kInk);
      p_.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    }
    if (one)
      curve(p, p.curves[0], left);
    else
      for (size_t i = 0; i < p.curves.size(); ++i) curve(p, p.curves[i], i == 0 ? left : right);
    p_.setPen(QPen(kFrame, 1.2));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(plot_);
    legend(entries, legend_box);
    // Axis titles.
    p_.setFont(font(14));
    p_.setPen(kInk);
    if (x_labels)
      p_.drawText(QRectF(plot_.left(), plot_.bottom() + 26, plot_.width(), 22), Qt::AlignHCenter | Qt::AlignTop,
                  QString::fromStdString(d_.x_label));
    p_.save();
    // The y title is drawn rotated a quarter turn around a point 18 pixels from the left edge,
    // centred on the panel.
    p_.translate(18, plot_.center().y());
    p_.rotate(-90);
    p_.drawText(QRectF(-plot_.height() / 2, -11, plot_.height(), 22), Qt::AlignCenter,
                QString::fromStdString(p.y_label));
    p_.restore();
  }

  QPainter& p_;
  const PlotData& d_;
  QRectF plot_;
};

// The picture holds a few colours and their anti-aliased blends: the most
// frequent 64 of them, with every other pixel mapped to its nearest, keep
// it looking the same at a third of the file size.
QImage withPalette(const QImage& image) {
  QHash<QRgb, int> count;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Alpha is forced opaque, so colours differing only in alpha count as one.
    for (int x = 0; x < image.width(); ++x) ++count[row[x] | 0xff000000u];
  }
  std::vector<std::pair<int, QRgb>> ranked;
  ranked.reserve(static_cast<size_t>(count.size()));
  for (auto it = count.cbegin(); it != count.cend(); ++it) ranked.push_back({it.value(), it.key()});
  // Ties broken by colour: the same picture gives the same file every time.
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  // The colours drawn with come first, however few pixels they cover (a
  // legend's short line), then the most frequent blends.
  QList<QRgb> table;
  // These eight colours come first, so they are never replaced by a near blend. The ranked blends
  // then fill the table up to 64 entries.
  for (const QColor& c : {QColor(Qt::white), kInk, kFrame, kGrid, kMinorGrid, kLeftColour, kRightColour, kMarker})
    table.push_back(c.rgb());
  for (size_t i = 0; i < ranked.size() && table.size() < 64; ++i)
    if (!table.contains(ranked[i].second)) table.push_back(ranked[i].second);
  // Caches the nearest entry for each distinct colour, so the search over the table runs once per
  // colour, not once per pixel.
  QHash<QRgb, uchar> nearest;
  QImage out(image.size(), QImage::Format_Indexed8);
  out.setColorTable(table);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* dst = out.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = row[x] | 0xff000000u;
      auto hit = nearest.constFind(c);
      if (hit == nearest.constEnd()) {
        int best = 0, best_d = INT32_MAX;
        for (int i = 0; i < table.size(); ++i) {
          const int dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]), db = qBlue(c) - qBlue(table[i]);
          const int d = dr * dr + dg * dg + db * db;
          // Uses squared RGB distance, and only a strictly smaller distance wins, so ties go to
          // the lower index, which are the drawing colours.
          if (d < best_d) best = i, best_d = d;
        }
        hit = nearest.insert(c, static_cast<uchar>(best));
      }
      dst[x] = hit.value();
    }
  }
  return out;
}

// Panels overlap by kTop + kBottom - kGap = 90 pixels. Two panels with a one-line subtitle give
// 880 - 90 = 790, which matches draw: the second panel ends at 424 + 304, plus 62. No panels is
// sized as one, leaving room for the title.
int pictureHeight(const PlotData& d) {
  const int panels = std::max<int>(1, static_cast<int>(d.panels.size()));
  return static_cast<int>(kPanelHeight * panels - (kTop + kBottom - kGap) * (panels - 1) +
                          kLine * static_cast<double>(subtitleLines(d).size() - 1));
}

}  // namespace

bool plotFormatKnown(const std::string& path) {
  const std::string p = lower(path);
  return endsWith(p, ".png") || endsWith(p, ".svg");
}

void drawPlot(const PlotData& data, const std::string& path) {
  // Fails before any Qt or file work.
  if (!plotFormatKnown(path)) throw std::invalid_argument("the picture must be a .png or .svg file: " + path);
  // Text needs a running application for its fonts; a command-line tool has
  // none, so make one on the offscreen platform for the time of drawing.
  static int argc = 1;
  static char name[] = "machine-host";
  static char* argv[] = {name, nullptr};
  // Qt's notes about the environment (no runtime folder and the like) are
  // noise to a command-line tool; real failures show as errors below.
  struct QuietQt {
    // The destructor restores the earlier handler on every exit, throws included. Only critical
    // and fatal messages reach stderr.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    ~QuietQt() { qInstallMessageHandler(previous); }
  } quiet;
  std::unique_ptr<QGuiApplication> app;
  // An existing application is reused. One made here is destroyed when app goes out of scope,
  // before quiet restores the handler, since app is declared later.
  if (!QCoreApplication::instance()) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A platform the user set, other than an empty one, is kept.
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);  // empty is as good as unset
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const int height = pictureHeight(data);
  const QString file = QString::fromStdString(path);
  if (endsWith(lower(path), ".svg")) {
    QFile out(file);
    // The file is opened here so an open failure gives a clear message. Flush and error state are
    // checked again after painting.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(kWidth, height));
    svg.setViewBox(QRect(0, 0, kWidth, height));
    svg.setResolution(96);  // picture pixels as screen pixels: 960 wide is 254 mm
    svg.setTitle(QString::fromStdString(data.title));
    svg.setDescription(QString::fromStdString(data.subtitle));
    QPainter p;
    if (!p.begin(&svg)) throw std::runtime_error("cannot write " + path);
    Painter(p, data).draw(height);
    p.end();
    if (!out.flush() || out.error() != QFileDevice::NoError) throw std::runtime_error("cannot write " + path);
    return;
  }
  // RGB32 is opaque, which matches withPalette's treatment of every pixel as opaque.
  QImage image(kWidth, height, QImage::Format_RGB32);
  {
    // The scope ends the QPainter before the image is read, so the drawing is complete when it is
    // converted.
    QPainter p(&image);
    Painter(p, data).draw(height);
  }
  if (!withPalette(image).save(file, "PNG")) throw std::runtime_error("cannot write " + path);
}

}  // namespace velk::host
