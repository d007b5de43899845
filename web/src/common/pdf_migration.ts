// Cue-position migration in the pages: the shared library carries the cues
// of a show from the text layout of one script PDF to another's, computing
// exactly as the core does. The layouts come from the core's text
// extraction; the migration the import dialog runs goes through the core.
import { callBinding, commonModule, type CommonModule } from "./module";

// Coordinates are PDF points with y growing upwards; pages count from 1.
export interface ExtractedWord {
  text: string;
  page: number;
  x: number;
  y: number;
  x2: number;
  y2: number;
  baselineY: number;
}

export interface ExtractedLine {
  page: number;
  words: ExtractedWord[];
}

export interface PageModel {
  lines: ExtractedLine[];
}

export interface DocumentModel {
  pages: PageModel[];
}

export interface CuePosition {
  x: number;
  y: number;
  page: number;
}

export interface InputCue {
  id: string;
  cueNumber: string;
  cuePosition: CuePosition;
  // The cue's page destination and its highlight position, when it has them.
  pagePosition?: CuePosition | null;
  pagePosition2?: CuePosition | null;
}

export interface OutputCue {
  id: string;
  cueNumber: string;
  cuePosition: CuePosition | null;
  // null when the cue had none, or when it could not be carried over.
  pagePosition: CuePosition | null;
  pagePosition2: CuePosition | null;
  fullyMigrated: boolean;
}

export interface MigrationReport {
  cues: OutputCue[];
  totalCues: number;
  successfullyMapped: number;
  nulledCueNumbers: string[];
}

// The module's own answer: {"ok": report} or {"error": text}, byte for byte
// as the core writes it.
export function migrateCuePositionsAnswer(
  oldModelJson: string,
  newModelJson: string,
  cuesJson: string,
  module: CommonModule = commonModule(),
): string {
  return module.migrate_cue_positions(oldModelJson, newModelJson, cuesJson);
}

// The report; unreadable input throws the failure message (for example
// "Failed to parse cues: ...").
export function migrateCuePositions(
  oldModelJson: string,
  newModelJson: string,
  cuesJson: string,
  module: CommonModule = commonModule(),
): MigrationReport {
  const answer = callBinding<MigrationReport>(migrateCuePositionsAnswer(oldModelJson, newModelJson, cuesJson, module));
  if (!answer.ok) throw answer.error;
  return answer.value;
}
