// The application's light and dark palettes, and the fixed overlay palette
// the script page uses for what it draws over the PDF.
import { inkOn } from "./ink";

export interface Palette {
  mode: "light" | "dark";
  primary: { main: string; light: string };
  secondary: { main: string };
  background: { default: string; paper: string };
  additionalLayers: { layer1: string };
  virtualCuePageBackground: string;
  text: { primary: string; secondary: string };
  // Absent where the toolkit's defaults apply.
  action?: { disabledBackground: string; disabled: string };
  divider: string;
  // Outcomes: messages, the selection outline, warnings.
  status: { success: string; error: string; warning: string; info: string };
  // What the script view draws while the pointer works on it.
  interaction: {
    // Covers the page outside the places a gesture may end on.
    dimming: string;
    // The outline of the cue an arrow or a new cue would land on.
    target: string;
    snapGuide: string;
    standby: string;
  };
}

const interaction = { target: "#f07818", snapGuide: "#2196f3", standby: "#f5c542" };

export const lightPalette: Palette = {
  mode: "light",
  primary: { main: "#829FFF", light: "#7584dc" },
  secondary: { main: "#3f51b5" },
  background: { default: "#E8E8EB", paper: "#F0F3F5" },
  additionalLayers: { layer1: "#D1DCFF" },
  virtualCuePageBackground: "#D9D9D9",
  text: { primary: "#373044", secondary: "#333333" },
  divider: "#B0B5B5",
  status: { success: "#2e7d32", error: "#d32f2f", warning: "#ed6c02", info: "#0277bd" },
  interaction: { ...interaction, dimming: "rgba(71, 85, 105, 0.30)" },
};

export const darkPalette: Palette = {
  mode: "dark",
  primary: { main: "#7033FF", light: "#a47dffff" },
  secondary: { main: "#3f51b5" },
  background: { default: "#000000", paper: "#1E1B21" },
  additionalLayers: { layer1: "#180042" },
  virtualCuePageBackground: "#1E1B21",
  text: { primary: "#FFFFFF", secondary: "#aaaaaa" },
  action: { disabledBackground: "#38323D", disabled: "#666666" },
  divider: "#333333",
  status: { success: "#66bb6a", error: "#f44336", warning: "#ffa726", info: "#29b6f6" },
  interaction: { ...interaction, dimming: "rgba(15, 23, 42, 0.48)" },
};

export const overlayPalette: Palette = {
  mode: "light",
  primary: { main: "#6B8EFF", light: "#7584dc" },
  secondary: { main: "#3f51b5" },
  background: { default: "#F0F0F3", paper: "#F7FAFF" },
  additionalLayers: { layer1: "#B0C2FF" },
  virtualCuePageBackground: "#D9D9D9",
  text: { primary: "#000000", secondary: "#000000" },
  divider: "#D4D4D4",
  status: { success: "#2e7d32", error: "#d32f2f", warning: "#ed6c02", info: "#0277bd" },
  interaction: { ...interaction, dimming: "rgba(71, 85, 105, 0.30)" },
};

// The palette as CSS custom properties ("--primary-main", "--text-secondary", ...),
// and "--primary-contrast-text": the ink on a primary-filled button, so that
// one reads as well on the light palette's pale primary as on the dark one's.
export function paletteCssVariables(palette: Palette): Record<string, string> {
  const variables: Record<string, string> = { "--primary-contrast-text": inkOn(palette.primary.main) };
  const visit = (value: unknown, path: string[]) => {
    if (typeof value === "string") variables[`--${path.join("-")}`] = value;
    else if (typeof value === "object" && value !== null) {
      for (const [key, inner] of Object.entries(value)) visit(inner, [...path, kebab(key)]);
    }
  };
  visit(palette, []);
  return variables;
}

const kebab = (key: string) => key.replace(/[A-Z]+/g, (part) => `-${part.toLowerCase()}`);
