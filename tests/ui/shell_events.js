// The scripts the shell evaluates in a launcher page, in the shell's own text
// (src/project_menu/menu_events.cpp, src/project_sessions/close_project.cpp,
// src/project_sessions/family/remember_family.cpp, src/project_windows/start_script.cpp):
// the page is tested against what it really receives.

const json = (value) => JSON.stringify(value);

export const desktopMenuScript = (label) =>
  `window.dispatchEvent(new CustomEvent('desktop-menu',{detail:${json(label)}}))`;

export const projectClosedScript = (next) =>
  `window.dispatchEvent(new CustomEvent('project-closed',{detail:${json(next ?? null)}}))`;

export const familyCreatedScript = (path) =>
  `window.dispatchEvent(new CustomEvent('family-created',{detail:${json(path)}}))`;

export const startScript = (action, project) =>
  `window.__vantoStart = ${json({ action: action ?? null, project: project ?? null })};`;
