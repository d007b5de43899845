// The "Display" section: cue and page-label sizes of the show, and the
// user's snapping and performance-mode following.
import { PERFORMANCE_FOLLOW_MODES } from "../../replica/export_settings";
import { selectUserSettings } from "../../replica/selectors";
import { isFiniteNumber } from "../../replica/json";
import { useShow, useShowActions } from "../hooks";
import { CommitSlider, SettingsCard, SettingsSwitch } from "./controls";

type FollowMode = (typeof PERFORMANCE_FOLLOW_MODES)[number];

const FOLLOW_MODES: readonly { mode: FollowMode; label: string; tip: string }[] = [
  { mode: "manualScrolling", label: "Manual", tip: "Never scroll the script automatically" },
  {
    mode: "jumpWhenOffScreen",
    label: "Jump when off-screen",
    tip: "Automatically scroll the view only when the selected cue is outside the visible area",
  },
  { mode: "pageByPage", label: "Page by page", tip: "Automatically scroll to the next page when the selected cue is on the next page" },
  { mode: "alwaysFollow", label: "Always follow", tip: "Automatically scroll to every selected cue, even when it is already visible" },
];

// Where a slider's raw value lands: two decimals, within the screen.
export function followPosition(raw: number): number {
  return Math.min(1, Math.max(0, Math.round(raw * 100) / 100));
}

export function followPositionText(position: number): string {
  if (position <= 0.01) return "Top of screen";
  if (position >= 0.99) return "Bottom of screen";
  return `${Math.round(position * 100)}% down the screen`;
}

const scaleOr1 = (value: unknown) => (isFiniteNumber(value) ? value : 1);

// Three pages, and where on the screen the selected cue lands.
function FollowPicture({ position }: { position: number }) {
  const y = 6 + position * 48;
  return (
    <svg className="settings-follow-picture" viewBox="0 0 60 60" width="60" height="60" aria-hidden="true">
      <title>Where the selected cue will land on the screen when following.</title>
      {[0, 1, 2].map((page) => (
        <rect key={page} x={8 + page * 3} y={4 + page * 3} width="38" height="48" rx="2" className="settings-follow-page" />
      ))}
      <rect x="10" y={y} width="40" height="4" rx="2" className="settings-follow-marker" />
    </svg>
  );
}

export function DisplaySection() {
  const show = useShowActions();
  const settings = useShow((state) => state.settings);
  const user = useShow(selectUserSettings);
  const mode = (PERFORMANCE_FOLLOW_MODES as readonly string[]).includes(String(user?.performanceCueFollowMode))
    ? (user!.performanceCueFollowMode as FollowMode)
    : "alwaysFollow";
  const position = isFiniteNumber(user?.performanceCueJumpPosition) ? user.performanceCueJumpPosition : 0;
  return (
    <>
      <SettingsCard title="Cues">
        <label className="settings-row">
          <span>Cue size</span>
          <CommitSlider label="Cue size" min={0.2} max={1} step={0.01} value={scaleOr1(settings.cueScale)} onCommit={show.setCueScale} />
        </label>
        <label className="settings-row">
          <span>Page label size</span>
          <CommitSlider
            label="Page label size"
            min={0.2}
            max={2}
            step={0.01}
            value={scaleOr1(settings.cueDestinationScale)}
            onCommit={show.setCueDestinationScale}
          />
        </label>
      </SettingsCard>
      <SettingsCard title="Snapping & follow">
        <SettingsSwitch
          label="Horizontal snapping"
          title="When enabled, dragging a cue snaps it side-by-side with nearby cues"
          checked={user?.disableHorizontalSnapping !== true}
          onChange={(on) => show.setHorizontalSnappingDisabled(!on)}
        />
        <SettingsSwitch
          label="Vertical snapping"
          title="When enabled, dragging a cue snaps it in line with nearby cues"
          checked={user?.disableVerticalSnapping !== true}
          onChange={(on) => show.setVerticalSnappingDisabled(!on)}
        />
        <div className="settings-row settings-row-wrap">
          <span id="settings-follow-mode">Performance mode cue scrolling</span>
          <div className="settings-button-group" role="group" aria-labelledby="settings-follow-mode">
            {FOLLOW_MODES.map((entry) => (
              <button
                key={entry.mode}
                type="button"
                title={entry.tip}
                aria-pressed={mode === entry.mode}
                onClick={() => show.setPerformanceCueFollowMode(entry.mode)}
              >
                {entry.label}
              </button>
            ))}
          </div>
        </div>
        {(mode === "jumpWhenOffScreen" || mode === "alwaysFollow") && (
          <div className="settings-row">
            <span>Follow position</span>
            <div className="settings-follow" title="Where the selected cue will land on the screen when following.">
              <div className="settings-follow-ends">
                <span>Top</span>
                <span>Bottom</span>
              </div>
              <CommitSlider
                vertical
                label="Follow position"
                min={0}
                max={1}
                step={0.01}
                value={position}
                valueText={(value) => followPositionText(followPosition(value))}
                onCommit={(value) => show.setPerformanceCueJumpPosition(followPosition(value))}
              />
              <FollowPicture position={position} />
            </div>
          </div>
        )}
      </SettingsCard>
    </>
  );
}
