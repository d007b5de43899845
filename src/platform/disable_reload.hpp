#pragma once
// The small script of the "disable-reload" plugin, injected into every page
// before the page's own scripts: inside the application shell (the core has
// defined window.__orvelleShell), F5 and Control-R or Command-R (any case,
// so Shift-Command-R too) no longer reload the page. Nothing else is blocked.
namespace platform {

inline constexpr const char* kDisableReloadPluginName = "disable-reload";

inline constexpr const char* kDisableReloadScript = R"js((() => {
  if (typeof window === "undefined" || !window.__orvelleShell) return;
  window.addEventListener(
    "keydown",
    (event) => {
      const key = String(event.key || "").toLowerCase();
      if (key === "f5" || (key === "r" && (event.ctrlKey || event.metaKey))) {
        event.preventDefault();
        event.stopPropagation();
      }
    },
    true,
  );
})();
)js";

}  // namespace platform
