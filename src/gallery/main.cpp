// controls-gallery: shows each custom control in its several looks on one window.
// Usage: controls-gallery [page-name]   (with a name, only that page is shown)
#include "GalleryPage.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace gallery {
std::vector<GalleryPage>& GalleryPages() {
    static std::vector<GalleryPage> pages;
    return pages;
}
} // namespace gallery

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    auto pages = gallery::GalleryPages();
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });

    QWidget window;
    window.setWindowTitle("Quillmarrow controls gallery");
    auto* row = new QHBoxLayout(&window);
    for (const auto& page : pages) {
        if (!only.isEmpty() && only != QString::fromStdString(page.Name))
            continue;
        auto* box = new QGroupBox(QString::fromStdString(page.Name), &window);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(page.Make(box));
        row->addWidget(box, 0, Qt::AlignTop);
    }
    window.setStyleSheet("QWidget { background: #e0e0e0; }");
    window.show();
    return app.exec();
}
