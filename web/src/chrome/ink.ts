// Text colour on a filled background: black or white, whichever contrasts
// more with a "#rrggbb" (or "#rgb") colour.
export function inkOn(color: string): "#111111" | "#ffffff" {
  const hex = /^#([0-9a-f]{6}|[0-9a-f]{3})/i.exec(color)?.[1];
  if (!hex) return "#111111";
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex;
  const channel = (at: number) => {
    const value = parseInt(full.slice(at, at + 2), 16) / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(0) + 0.7152 * channel(2) + 0.0722 * channel(4);
  // The luminance where black and white contrast equally.
  return luminance > 0.179 ? "#111111" : "#ffffff";
}
