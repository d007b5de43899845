export function WelcomePage() {
  return (
    <main className="welcome">
      <h1>{__PRODUCT_NAME__}</h1>
      <p className="version">Version {__APP_VERSION__}</p>
    </main>
  );
}
