#pragma once
// Graphics quality: what the 3D passes spend on smooth edges and shadows. The presets trade
// picture for frame time; "auto" looks at the graphics driver and picks the cheap preset where
// the pixels are drawn by the CPU (a software rasteriser), the full one elsewhere.
//
// The player's choice is kept in the stored settings under kGraphicsQualityKey as an integer
// (the GraphicsQuality value); --quality overrides it for one run.

#include <optional>
#include <string>
#include <string_view>

namespace tov {

enum class GraphicsQuality { Auto = 0, Low = 1, Medium = 2, High = 3 };

/// The stored-settings key of the player's choice (integer, a GraphicsQuality; absent: Auto).
inline constexpr const char* kGraphicsQualityKey = "GRAPHICS_QUALITY";

/// What a preset sets.
struct QualityPreset {
    GraphicsQuality level = GraphicsQuality::High;  // never Auto
    int multisample = 4;         // samples per pixel of the 3D view; 0: none
    int shadowMapSize = 0;       // pixels of the square shadow map; 0: what the scene asks for
    int shadowTaps = 4;          // shadow-map taps per shadowed pixel: 4 (soft), 1 (one 2 x 2 blend), 0 (one texel)
    bool shadowFitToView = false;  // fit the map to what the camera sees instead of every caster
    bool vertexLighting = false;   // light each vertex instead of each pixel
    bool nearBatchesFirst = false; // opaque batches nearest first (fewer hidden pixels shaded)
    bool movingShadowBlobs = false; // moving casters: a soft blob on the ground instead of the map
    bool edgeSmoothing = false;    // without multisampling: smooth the 3D view's edges in one full-screen pass
    bool flatSky = false;          // the sky in one colour (its gradient's mean over the view), cleared, not drawn
};

/// The settings of `level` (Low, Medium or High; Auto counts as High).
QualityPreset qualityPreset(GraphicsQuality level);
/// Whether the OpenGL renderer string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);
/// `choice`, with Auto decided for the driver named `glRenderer`: Low on a software rasteriser,
/// High otherwise.
GraphicsQuality resolveQuality(GraphicsQuality choice, std::string_view glRenderer);

/// "auto", "low", "medium", "high".
const char* qualityName(GraphicsQuality q);
/// The quality named `name` (as qualityName gives it); nothing for any other text.
std::optional<GraphicsQuality> parseQuality(std::string_view name);
/// A stored integer as a quality: values outside 0..3 (absent, damaged) count as Auto.
GraphicsQuality qualityFromInt(int stored);

} // namespace tov
