// The gradient caption strip at the top of the main and splash windows: company text, application name, caption.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace plat {

// Draws, left to right on a gradient from the caption colour to a lighter tint (greys while the
// window is inactive), the company text (in its own
// font, coloured by whether the window is active), the application name in bold and the window's
// caption. It follows its window's title and active state; it also sets the window title so the
// desktop's own frame says the same.
class GradientCaption : public QWidget {
    Q_OBJECT
public:
    explicit GradientCaption(QWidget* parent = nullptr);

    void setCompanyText(const QString& text);
    QString companyText() const { return company_; }
    void setCompanyFont(const QFont& font);
    void setCompanyColors(const QColor& active, const QColor& inactive);
    void setApplicationName(const QString& name);
    QString applicationName() const { return appName_; }
    void setCaption(const QString& caption); // also the window's title
    QString caption() const { return caption_; }
    void setColor(const QColor& color); // the gradient's starting colour
    QColor color() const { return color_; }

    // The title the window shows: the three texts joined by blanks.
    QString fullTitle() const;
    bool windowActive() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateTitle();

    QString company_;
    QFont companyFont_;
    QColor companyActive_;
    QColor companyInactive_ = Qt::black;
    QString appName_;
    QString caption_;
    QColor color_ = QColor(128, 0, 0); // maroon
};

} // namespace plat
