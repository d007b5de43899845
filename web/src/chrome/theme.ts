// The application theme: the user's preference, the system's dark mode and
// the palette they choose together; and the PDF content theme.
import { useEffect, useState } from "react";

import { currentWindowLabel, isAppShell } from "../bridge/shell_info";
import {
  PDF_CONTENT_THEME_PREFERENCES,
  USER_THEME_PREFERENCES,
  type PdfContentThemePreference,
  type UserThemePreference,
} from "../bridge/payloads";
import { darkPalette, lightPalette, type Palette } from "./palettes";
import { useAppEvent } from "./use_app_event";
import { usePreference } from "./use_preference";

const DARK_QUERY = "(prefers-color-scheme: dark)";

export function choosePalette(preference: UserThemePreference, systemPrefersDark: boolean): Palette {
  const dark = preference === "dark" || (preference === "system" && systemPrefersDark);
  return dark ? darkPalette : lightPalette;
}

// Whether the PDF is drawn dark: "followAppTheme" follows the application's palette.
export function pdfContentIsDark(preference: PdfContentThemePreference, appPalette: Palette): boolean {
  return preference === "dark" || (preference === "followAppTheme" && appPalette.mode === "dark");
}

export function useThemePreference(): UserThemePreference {
  return usePreference("get_theme_value", "ThemeChange", USER_THEME_PREFERENCES);
}

export function usePdfContentThemePreference(): PdfContentThemePreference {
  return usePreference("get_pdf_content_theme_value", "PdfContentThemeChange", PDF_CONTENT_THEME_PREFERENCES);
}

export function useSystemPrefersDark(): boolean {
  const [query] = useState(() => (typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : undefined));
  const [dark, setDark] = useState(query?.matches ?? false);
  useEffect(() => {
    if (!query) return undefined;
    const follow = (e: MediaQueryListEvent) => setDark(e.matches);
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, [query]);
  useAppEvent("window:theme-changed", (e) => setDark(e.payload === "dark"), {
    target: currentWindowLabel(),
    enabled: isAppShell(),
  });
  return dark;
}

export function useAppTheme(): Palette {
  return choosePalette(useThemePreference(), useSystemPrefersDark());
}
