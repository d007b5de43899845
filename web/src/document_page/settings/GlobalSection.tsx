// The "Global" section: the application's appearance and update checks,
// kept by the core for every window.
import { useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { usePdfContentThemePreference, useThemePreference } from "../../chrome/theme";
import { SettingsCard, SettingsSwitch } from "./controls";

const THEMES = [
  { value: "light", label: " Light" },
  { value: "dark", label: " Dark" },
  { value: "system", label: " System" },
] as const;

const PDF_THEMES = [
  { value: "light", label: "Standard" },
  { value: "followAppTheme", label: "Follow Appearance" },
  { value: "dark", label: "Dark" },
] as const;

// How long "Checking…" stays after the check has answered.
const CHECK_SETTLE_MS = 2000;

function Choice<T extends string>({
  label,
  options,
  value,
  onChoose,
}: {
  label: string;
  options: readonly { value: T; label: string }[];
  value: T;
  onChoose(value: T): void;
}) {
  return (
    <div className="settings-row settings-row-wrap">
      <span id={`settings-choice-${label}`}>{label}</span>
      <div className="settings-button-group" role="group" aria-labelledby={`settings-choice-${label}`}>
        {options.map((option) => (
          <button key={option.value} type="button" aria-pressed={value === option.value} onClick={() => onChoose(option.value)}>
            {option.label}
          </button>
        ))}
      </div>
    </div>
  );
}

function useAutoUpdate(): [boolean, (on: boolean) => void] {
  const [on, setOn] = useState(false);
  useEffect(() => {
    let live = true;
    void appInvoke<boolean>("get_autoupdate").then((answer) => live && typeof answer === "boolean" && setOn(answer));
    return () => {
      live = false;
    };
  }, []);
  // The switch shows what the core answers; a failure leaves it as it was.
  const set = (wanted: boolean) =>
    void appInvoke<boolean>("set_autoupdate", { autoUpdate: wanted }).then((answer) => typeof answer === "boolean" && setOn(answer));
  return [on, set];
}

function CheckNowButton() {
  const [checking, setChecking] = useState(false);
  useEffect(() => {
    if (!checking) return undefined;
    let settle: ReturnType<typeof setTimeout> | undefined;
    let live = true;
    void appInvoke("check_for_updates_command")
      .catch(() => undefined)
      .then(() => {
        if (live) settle = setTimeout(() => setChecking(false), CHECK_SETTLE_MS);
      });
    return () => {
      live = false;
      clearTimeout(settle);
    };
  }, [checking]);
  return (
    <button type="button" className="settings-add-button" disabled={checking} onClick={() => setChecking(true)}>
      {checking ? "Checking…" : "Check Now"}
    </button>
  );
}

export function GlobalSection() {
  const theme = useThemePreference();
  const pdfTheme = usePdfContentThemePreference();
  const [autoUpdate, setAutoUpdate] = useAutoUpdate();
  return (
    <>
      <SettingsCard title="Appearance">
        <Choice label="Appearance" options={THEMES} value={theme} onChoose={(value) => void appInvoke("set_theme_value", { systemTheme: value })} />
        <Choice
          label="PDF content theme"
          options={PDF_THEMES}
          value={pdfTheme}
          onChoose={(value) => void appInvoke("set_pdf_content_theme_value", { pdfContentTheme: value })}
        />
        {pdfTheme !== "light" && (
          <p className="settings-note">In dark PDF mode, some images and graphics may have their colors inverted.</p>
        )}
      </SettingsCard>
      <SettingsCard title="Updates">
        <SettingsSwitch label="Check for updates on launch" checked={autoUpdate} onChange={setAutoUpdate} />
        <div className="settings-row">
          <span>
            Check for updates now
            <span className="settings-note">Manually check for a new version</span>
          </span>
          <CheckNowButton />
        </div>
      </SettingsCard>
    </>
  );
}
