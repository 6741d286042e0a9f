#include "platform/render/Quality.h"

namespace tov {

QualityPreset qualityPreset(GraphicsQuality level) {
    QualityPreset p;
    switch (level) {
    case GraphicsQuality::Low:
        // No multisampling, a small map fitted to the view, one texel compared per shadowed
        // pixel, light worked out per vertex, and the map holds the still casters only (so it is
        // drawn again only when one of them changes): moving ones cast a soft blob on the ground.
        // The sky is one colour, cleared instead of drawn over every pixel the scene left.
        // The frame costs little more than drawing the triangles once.
        p = {GraphicsQuality::Low, 0, 1024, 0, true, true, true, true, false, true};
        break;
    case GraphicsQuality::Medium:
        // No multisampling: one full-screen pass smooths the edges instead, at a fraction of
        // the cost on a rasteriser that draws every sample.
        p = {GraphicsQuality::Medium, 0, 2048, 4, true, false, true, false, true};
        break;
    case GraphicsQuality::Auto:
    case GraphicsQuality::High:
        p = {GraphicsQuality::High, 4, 0, 4, true};
        break;
    }
    return p;
}

bool isSoftwareRasteriser(std::string_view r) {
    // Searches for substrings, because driver strings carry more text around the name; the match
    // is case-sensitive.
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (r.find(name) != std::string_view::npos) return true;
    return false;
}

GraphicsQuality resolveQuality(GraphicsQuality choice, std::string_view glRenderer) {
    if (choice != GraphicsQuality::Auto) return choice;
    return isSoftwareRasteriser(glRenderer) ? GraphicsQuality::Low : GraphicsQuality::High;
}

const char* qualityName(GraphicsQuality q) {
    switch (q) {
    case GraphicsQuality::Low: return "low";
    case GraphicsQuality::Medium: return "medium";
    case GraphicsQuality::High: return "high";
    case GraphicsQuality::Auto: break;
    }
    return "auto";
}

std::optional<GraphicsQuality> parseQuality(std::string_view name) {
    // Comparing with qualityName() keeps both directions in step; "High" with a capital gives
    // nothing.
    for (GraphicsQuality q : {GraphicsQuality::Auto, GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High})
        if (name == qualityName(q)) return q;
    return std::nullopt;
}

GraphicsQuality qualityFromInt(int stored) {
    // The range is tested before the cast: 3 becomes High, 4 and -1 become Auto.
    return stored >= 0 && stored <= 3 ? static_cast<GraphicsQuality>(stored) : GraphicsQuality::Auto;
}

} // namespace tov
