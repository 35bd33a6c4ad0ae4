// The gallery's page registry: each page file registers a factory at static initialisation,
// and the gallery window shows every page, in name order, one group box each.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace gallery {

struct GalleryPage {
    std::string Name;
    std::function<QWidget*(QWidget* parent)> Make;
};

std::vector<GalleryPage>& GalleryPages();

struct GalleryRegistration {
    GalleryRegistration(std::string name, std::function<QWidget*(QWidget* parent)> make) {
        GalleryPages().push_back({ std::move(name), std::move(make) });
    }
};

} // namespace gallery
